#!/usr/bin/env bash
# The game executable on broken content: a scene that is refused, whether it is the first scene of
# the run or one loaded later, and a chosen level that could not be loaded each end a headless run
# with exit status 2 and the first error on the last line.
set -uo pipefail
game=$1
content=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
unset DISPLAY WAYLAND_DISPLAY
fail=0

# run NAME WANT-LAST-LINE ARGS...: exit status 2 and the last line holds the text.
run() {
  local name=$1 want=$2
  shift 2
  timeout 120 "$game" --headless "$@" >"$out/log" 2>&1
  local got=$?
  if [ "$got" != 2 ] || ! tail -1 "$out/log" | grep -qF -- "$want"; then
    echo "FAIL: $name -> exit $got (want 2, the last line with \"$want\"):"; tail -4 "$out/log"; fail=1
  fi
}

# A level with a value of the wrong type, chosen in the level grid.
cp -r "$content" "$out/c1"
python3 - "$out/c1/levels/level02.json" <<'PY'
import json, sys
j = json.load(open(sys.argv[1])); j["time"] = "90"; json.dump(j, open(sys.argv[1], "w"))
PY
echo '{"scene": "Selection", "frames": 1, "events": [{"at": 0, "prefs": {"State": "LevelSelection", "UnlockedLevels": 3}}]}' >"$out/prep.json"
echo '{"scene": "Selection", "frames": 600, "events": [{"at": 0.3, "click": "/Canvas/Level Selection/Pages/Page 1/Level 2"}]}' >"$out/pick.json"
"$game" --headless --content "$out/c1" --data-dir "$out/d1" --script "$out/prep.json" >/dev/null 2>&1
run "a broken level chosen" "levels/level02.json: /time: expected a number, got string" \
  --content "$out/c1" --data-dir "$out/d1" --script "$out/pick.json"
grep -qF "Level 2 could not be loaded" "$out/log" || { echo "FAIL: the player was not told"; fail=1; }

# The same level when it is not JSON at all.
printf '{"template": "Level", "levelNo": 2,' >"$out/c1/levels/level02.json"
run "a level that is not JSON" "levels/level02.json" \
  --content "$out/c1" --data-dir "$out/d1" --script "$out/pick.json"

# A menu panel with a bad value: the menu scene is refused when it is the first scene, and when
# the splash loads it.
cp -r "$content" "$out/c2"
python3 - "$out/c2/ui/store.json" <<'PY'
import json, sys
j = json.load(open(sys.argv[1])); j["active"] = "yes"; json.dump(j, open(sys.argv[1], "w"))
PY
echo '{"scene": "Selection", "frames": 10}' >"$out/menu.json"
run "a refused first scene" "ui/store.json" --content "$out/c2" --data-dir "$out/d2" --script "$out/menu.json"
echo '{"scene": "Splash", "frames": 600}' >"$out/splash.json"
run "a refused scene loaded later" "ui/store.json" --content "$out/c2" --data-dir "$out/d2" --script "$out/splash.json"

[ $fail = 0 ] && echo "bad content ok"
exit $fail
