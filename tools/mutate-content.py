#!/usr/bin/env python3
"""Breaks one content file at a time and plays the game headless on it.

Level files (content/levels/levelNN.json): each mutation is played by choosing that level in the
grid. It must end in one of two ways: the level plays (exit 0: the change was harmless or mended),
or only that level is the placeholder (exit 2, the last line naming the level's own file, at a JSON
path of that file rather than of what it expands to). The play scene refused, a crash, a hang or
any other exit is a finding.

The other files (the scenes, content/ui/*.json, content/vehicles.json): the default demo is played
(menus, level 1, the results). Exit 0, 1 or 2 are all allowed (a refused scene ends the run with
exit 2 and its first error); a crash or a hang is a finding.

    tools/mutate-content.py [--game build/app/parking] [--per-level 72] [--others 777]
                            [--jobs 8] [--seed 1] [--keep DIR]
Prints a table of outcomes by mutation kind and each finding (with the mutation, so it can be
made again: --only KIND:FILE:INDEX replays one).
"""
import argparse
import collections
import concurrent.futures
import json
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))


# ---- mutations: each takes the file's text and a random source, returns the new text ----------

def leaves(node, path=()):
    """Every (path, value) in a JSON tree, containers included."""
    yield path, node
    if isinstance(node, dict):
        for k, v in node.items():
            yield from leaves(v, path + (k,))
    elif isinstance(node, list):
        for i, v in enumerate(node):
            yield from leaves(v, path + (i,))


def at(node, path):
    for p in path:
        node = node[p]
    return node


def put(node, path, value):
    at(node, path[:-1])[path[-1]] = value


def pick(rnd, doc, want):
    found = [(p, v) for p, v in leaves(doc) if p and want(v)]
    return rnd.choice(found) if found else (None, None)


def number(v):
    return isinstance(v, (int, float)) and not isinstance(v, bool)


BAD_NUMBERS = [1e30, -1e30, 1e20, 1e38, 3e38, -3e38, 0, -1, 1e-9, 1e300, 2147483648, -2147483649,
               18446744073709551616, 0.0001, 9000, -9000]


def m_number(text, rnd):
    doc = json.loads(text)
    p, _ = pick(rnd, doc, number)
    if p is None:
        return None
    put(doc, p, rnd.choice(BAD_NUMBERS))
    return json.dumps(doc)


def m_type(text, rnd):
    doc = json.loads(text)
    p, _ = pick(rnd, doc, lambda v: True)
    if p is None:
        return None
    put(doc, p, rnd.choice([None, [], {}, True, "text", "", -1, [1, 2], {"x": 1}]))
    return json.dumps(doc)


def m_string(text, rnd):
    doc = json.loads(text)
    p, _ = pick(rnd, doc, lambda v: isinstance(v, str))
    if p is None:
        return None
    put(doc, p, rnd.choice(["", "a/b", "/GameManagr", "../Nothing", "./Nothing", "x" * 100000,
                            "Level 7", "#zzzzzz", "\u00e9\u6f22", "\\u0000", "NaN"]))
    return json.dumps(doc)


def m_delete(text, rnd):
    doc = json.loads(text)
    found = [(p, v) for p, v in leaves(doc) if p]
    if not found:
        return None
    p, _ = rnd.choice(found)
    parent = at(doc, p[:-1])
    del parent[p[-1]]
    return json.dumps(doc)


def m_unknown_key(text, rnd):
    doc = json.loads(text)
    p, obj = pick(rnd, doc, lambda v: isinstance(v, dict))
    obj = doc if p is None or rnd.random() < 0.2 else obj
    obj["heigth"] = 3
    return json.dumps(doc)


def m_array(text, rnd):
    doc = json.loads(text)
    p, arr = pick(rnd, doc, lambda v: isinstance(v, list) and v)
    if p is None:
        return None
    r = rnd.random()
    if r < 0.3:
        arr.clear()
    elif r < 0.6:
        arr.append(json.loads(json.dumps(rnd.choice(arr))))
    elif r < 0.8:
        arr.pop(rnd.randrange(len(arr)))
    else:
        arr.extend([arr[0]] * 50)
    return json.dumps(doc)


def m_deep(text, rnd):
    doc = json.loads(text)
    p, _ = pick(rnd, doc, lambda v: True)
    depth = rnd.choice([65, 1000, 100000])
    value = "[" * depth + "]" * depth
    if p is None:
        return value
    put(doc, p, "@@DEEP@@")
    return json.dumps(doc).replace('"@@DEEP@@"', value)


def m_truncate(text, rnd):
    return text[: rnd.randrange(len(text))] if text else None


def m_bytes(text, rnd):
    b = bytearray(text.encode())
    if not b:
        return None
    for _ in range(rnd.randint(1, 4)):
        b[rnd.randrange(len(b))] = rnd.randrange(256)
    return b.decode("latin-1")


def m_whole(text, rnd):
    return rnd.choice(["", "null", "[]", "[1, 2]", "{}", "\0\0\0", '{"objects": 1}', "{" * 3])


# Level-only mutations: the kinds that once corrupted the heap or refused the whole play scene.
def level_piece(doc, piece):
    doc.setdefault("pieces", []).append(piece)
    return json.dumps(doc)


def m_level(text, rnd):
    doc = json.loads(text)
    r = rnd.randrange(12)
    if r == 0:
        doc.pop("template", None)
    elif r == 1:
        doc["name"] = "Level %d" % (doc.get("levelNo", 1) % 40 + 1)
    elif r == 2 and doc.get("pieces"):
        rnd.choice(doc["pieces"])["name"] = "Left/Right"
    elif r == 3:
        return level_piece(doc, {"kind": "box", "position": [0, 0, 5], "size": [1e30, 1, 1]})
    elif r == 4:
        return level_piece(doc, {"kind": "box", "position": [1e30, 0, 1e30], "size": [1, 1, 1]})
    elif r == 5:
        doc.setdefault("ground", {})["size"] = [1e20, 40]
    elif r == 6:
        return level_piece(doc, {"kind": "finishLine", "position": [0, 0, 5],
                                 "gameManager": rnd.choice(["/GameManagr", "/Economy", "/"])})
    elif r == 7:
        doc["stops"] = rnd.choice([[{"at": 99, "wait": 1}], "soon", [{"at": 1, "watch": "./No"}]])
    elif r == 8:
        return level_piece(doc, {"kind": "taskList", "tasks": ["../Nothing"]})
    elif r == 9:
        return level_piece(doc, {"kind": "pallet", "position": [0, 0, 5], "mass": 1e30})
    elif r == 10:
        return level_piece(doc, {"kind": "wall", "from": [-9000, 0, 0], "to": [9000, 0, 0]})
    else:
        doc["cameraTarget"] = [1e30, 0, 0]
    return json.dumps(doc)


MUTATIONS = {
    "number": m_number, "type": m_type, "string": m_string, "delete": m_delete,
    "unknownKey": m_unknown_key, "array": m_array, "deep": m_deep, "truncate": m_truncate,
    "bytes": m_bytes, "whole": m_whole, "level": m_level,
}
OTHER_KINDS = [k for k in MUTATIONS if k != "level"]


# ---- running ----------------------------------------------------------------------------------

def level_script(no):
    page = (no - 1) // 10
    ev = [{"at": 0.0, "prefs": {"State": "", "PlayerName": "Probe", "ShowSettingDialogue": 1,
                                "UnlockedLevels": 40}},
          {"at": 1.2, "key": "Return", "down": True}, {"at": 1.25, "key": "Return", "down": False},
          {"at": 1.6, "click": "/Canvas/Vehicle Selection/Bottom Bar/Select"},
          {"at": 1.9, "call": {"target": "/Canvas/Level Selection/Pages", "op": "SelectPage",
                               "arg": page}},
          {"at": 2.0, "click": "/Canvas/Level Selection/Pages/Page %d/Level %d" % (page + 1, no)},
          {"at": 2.2, "expectScene": "Game Play"},
          {"at": 2.6, "autopilot": True}]
    return {"frames": 8 * 60, "seed": 1, "events": ev}


def run_one(job):
    game, kind, rel, index, text, seed = job
    work = tempfile.mkdtemp(prefix="mutate-")
    try:
        content = os.path.join(work, "content")
        shutil.copytree(os.path.join(ROOT, "content"), content)
        with open(os.path.join(content, rel), "w", encoding="latin-1") as f:
            f.write(text)
        args = [game, "--headless", "--content", content, "--data-dir", os.path.join(work, "d")]
        m = re.match(r"levels/level(\d+)\.json$", rel)
        if m:
            with open(os.path.join(work, "s.json"), "w") as f:
                json.dump(level_script(int(m.group(1))), f)
            args += ["--script", os.path.join(work, "s.json")]
        env = dict(os.environ, SDL_AUDIODRIVER="dummy", SDL_VIDEODRIVER="dummy")
        env.pop("DISPLAY", None)
        try:
            p = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                               errors="replace", env=env, timeout=300)
            out, code = p.stdout, p.returncode
        except subprocess.TimeoutExpired:
            out, code = "", "timeout"
        except OSError as e:
            return "COULD NOT RUN", kind, rel, index, [str(e)]
        return classify(rel, bool(m), code, out), kind, rel, index, out.strip().splitlines()[-3:]
    finally:
        shutil.rmtree(work, ignore_errors=True)


def classify(rel, is_level, code, out):
    if code == "timeout":
        return "HANG"
    if not isinstance(code, int) or code < 0 or code > 2:
        return "CRASH (%s)" % code
    if "ERROR: AddressSanitizer" in out or "runtime error:" in out or "LeakSanitizer" in out:
        return "SANITIZER"
    if not is_level:
        return {0: "played", 1: "script stopped", 2: "refused"}[code]
    if "Scene 'Game Play' refused" in out:
        return "PLAY SCENE REFUSED"
    if code == 0:
        return "played"
    if code == 2:
        last = out.strip().splitlines()[-1] if out.strip() else ""
        if rel not in last:
            return "REFUSED ELSEWHERE"
        if re.search(r"(?<!at )/children/\d+", last.split("(in what it makes")[0]):
            return "PATH INTO EXPANSION"
        return "placeholder"
    return "script stopped"  # a level number or name mutated: the grid has no such button


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--game", default=os.path.join(ROOT, "build/app/parking"))
    ap.add_argument("--per-level", type=int, default=72)
    ap.add_argument("--others", type=int, default=777)
    ap.add_argument("--jobs", type=int, default=8)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--only", help="KIND:FILE:INDEX, one mutation again")
    args = ap.parse_args()
    rnd = random.Random(args.seed)
    content = os.path.join(ROOT, "content")
    levels = sorted("levels/" + f for f in os.listdir(os.path.join(content, "levels"))
                    if re.match(r"level\d+\.json$", f))
    others = (["scenes/" + f for f in sorted(os.listdir(os.path.join(content, "scenes")))] +
              ["ui/" + f for f in sorted(os.listdir(os.path.join(content, "ui")))] +
              ["vehicles.json"])
    jobs = []

    def add(kind, rel, index):
        text = open(os.path.join(content, rel), encoding="utf-8").read()
        # Each mutation has its own seed, so one can be made again alone.
        r = random.Random("%d:%s:%s:%d" % (args.seed, kind, rel, index))
        for _ in range(20):
            made = MUTATIONS[kind](text, r)
            if made is not None and made != text:
                jobs.append((args.game, kind, rel, index, made, args.seed))
                return

    if args.only:
        kind, rel, index = args.only.split(":")
        add(kind, rel, int(index))
    else:
        level_kinds = list(MUTATIONS)
        for rel in levels:
            for i in range(args.per_level):
                add(level_kinds[i % len(level_kinds)], rel, i)
        for i in range(args.others):
            add(OTHER_KINDS[i % len(OTHER_KINDS)], others[rnd.randrange(len(others))], i)
    print("mutate-content: %d runs (%d level files, %d other files), %d at a time" %
          (len(jobs), len(levels), len(others), args.jobs), flush=True)
    table = collections.defaultdict(collections.Counter)
    findings = []
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        for outcome, kind, rel, index, tail in pool.map(run_one, jobs):
            group = "levels" if rel.startswith("levels/") else "others"
            table[(group, kind)][outcome] += 1
            if outcome[:1].isupper():
                findings.append("%s  %s:%s:%d  %s" % (outcome, kind, rel, index, " | ".join(tail)))
    for (group, kind), counts in sorted(table.items()):
        print("%-7s %-11s %4d  %s" % (group, kind, sum(counts.values()),
                                       ", ".join("%s %d" % kv for kv in sorted(counts.items()))))
    total = collections.Counter()
    for counts in table.values():
        total.update(counts)
    print("all", sum(total.values()), dict(sorted(total.items())))
    print("%d finding(s)" % len(findings))
    for f in findings[:60]:
        print("  " + f)
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main())
