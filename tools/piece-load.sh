#!/usr/bin/env bash
# What a crowded level costs: level 1 with COUNT pieces of one kind in a grid around the lot (in a
# copy of the content folder), played headless by the autopilot. Prints the load time and the mean
# time of a played frame (the difference between a run that stops when the level is loaded and
# one that then plays PLAY_SECONDS, default 10, of game time).
#   tools/piece-load.sh KIND COUNT [game executable, default build/app/parking]
#   KIND: box (static), pallet (a loose body), movingHurdle (a collider on a looping clip),
#         spinner (a turning collider), pickup (a turning bonus), coins (five of them each),
#         standingCar (a vehicle waiting to be taken over), checkpoint (a run of 1,000 gates)
set -euo pipefail
kind=${1:?kind}
count=${2:?count}
root=$(cd "$(dirname "$0")/.." && pwd)
game=${3:-$root/build/app/parking}
play=${PLAY_SECONDS:-10}
tmp=$(mktemp -d)
trap '[ -n "${KEEP:-}" ] || rm -rf "$tmp"' EXIT
cp -r "$root/content" "$tmp/content"
python3 - "$tmp/content/levels/level01.json" "$kind" "$count" <<'PY'
import json, math, sys
path, kind, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
level = json.load(open(path))
side = math.ceil(math.sqrt(count))
step = 4.0
half = side * step / 2 + 40
level["ground"]["size"] = [min(2000, 2 * half), min(2000, 2 * half)]
made = 0
for i in range(side):
    for j in range(side):
        if made == count:
            break
        x, z = -half + 20 + i * step, -half + 20 + j * step
        if abs(x) < 25 and abs(z) < 35:  # the lot itself stays clear
            continue
        made += 1
        if kind == "box":
            p = {"kind": "box", "position": [x, 0.5, z], "size": [1, 1, 1]}
        elif kind == "pallet":
            p = {"kind": "pallet", "position": [x, 0, z]}
        elif kind == "movingHurdle":
            p = {"kind": "movingHurdle", "from": [x, 0, z], "to": [x + 2, 0, z], "seconds": 2}
        elif kind == "spinner":
            p = {"kind": "spinner", "position": [x, 1, z], "size": [2, 0.3, 0.3], "speed": 90}
        elif kind == "standingCar":
            p = {"kind": "standingCar", "position": [x, 0, z], "zone": {"position": [x + 2, 0, z]},
                 "returnZone": {"position": [x - 2, 0, z]}}
        elif kind == "pickup":
            p = {"kind": "pickup", "bonus": "fuel", "position": [x, 0, z]}
        elif kind == "checkpoint":
            p = {"kind": "checkpoint", "gates": [{"position": [x, 0, z + 0.01 * g]} for g in range(1000)]}
        elif kind == "coins":
            p = {"kind": "coins", "center": [x, 0, z], "radius": 1.5, "count": 5}
        else:
            sys.exit("unknown kind " + kind)
        level["pieces"].append(p)
json.dump(level, open(path, "w"))
PY
# One run: the level is chosen in the grid, then the autopilot drives for PLAY_SECONDS. The time
# of the log line that says the play scene is loaded splits loading from playing.
python3 - "$game" "$tmp" "$play" "$kind" "$count" <<'PY'
import json, subprocess, sys, time, os
game, tmp, play, kind, count = sys.argv[1], sys.argv[2], float(sys.argv[3]), sys.argv[4], sys.argv[5]
ev = [{"at": 0.0, "prefs": {"State": "", "PlayerName": "Load", "ShowSettingDialogue": 1}},
      {"at": 1.2, "key": "Return", "down": True}, {"at": 1.25, "key": "Return", "down": False},
      {"at": 1.6, "click": "/Canvas/Vehicle Selection/Bottom Bar/Select"},
      {"at": 1.9, "call": {"target": "/Canvas/Level Selection/Pages", "op": "SelectPage", "arg": 0}},
      {"at": 2.0, "click": "/Canvas/Level Selection/Pages/Page 1/Level 1"},
      {"at": 2.2, "expectScene": "Game Play"}, {"at": 2.6, "autopilot": True}]
frames = int((2.3 + play) * 60)
open(tmp + "/s.json", "w").write(json.dumps({"frames": frames, "seed": 1, "events": ev}))
env = dict(os.environ, SDL_AUDIODRIVER="dummy")
start = time.monotonic()
p = subprocess.Popen([game, "--headless", "--script", tmp + "/s.json", "--content", tmp + "/content",
                      "--data-dir", tmp + "/data"], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                     text=True, env=env)
loaded = None
tail = []
for line in p.stdout:
    if loaded is None and "Scene loaded: Game Play" in line:
        loaded = time.monotonic()
    tail = (tail + [line.rstrip()])[-5:]
end = time.monotonic()
if p.wait() != 0 or loaded is None:
    sys.exit("the run failed:\n" + "\n".join(tail))
# Frames after the play scene came: the script's frames less the ~2.2 s of menus before it.
played = frames - 2.2 * 60
print(f"{kind} x {count}: to the level's first frame {loaded - start:.1f} s; "
      f"{(end - loaded) * 1000 / played:.2f} ms a played frame ({play:g} s of play)")
PY
