#!/usr/bin/env bash
# The headless demo plays to its end every time: twice on one data folder (the second run starts
# from what the first one stored), on the folder of a player with every level open, and without
# --data-dir it leaves the player's folder untouched.
set -euo pipefail
game=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
export SDL_VIDEODRIVER=dummy
unset DISPLAY WAYLAND_DISPLAY
for run in 1 2; do
  if ! "$game" --headless --data-dir "$out/data" >"$out/log$run" 2>&1; then
    echo "demo run $run on one data folder failed:"; tail -20 "$out/log$run"; exit 1
  fi
  grep -q "Level ended: Complete" "$out/log$run" || { echo "run $run: level not completed"; exit 1; }
done
grep -q '"State"' "$out/data/prefs.json" || { echo "the demo stored nothing in its data folder"; exit 1; }
# A player far on (the level grid opens on a later page) plays the demo too.
echo '{"scene": "Selection", "frames": 5, "events": [{"at": 0, "prefs": {"UnlockedLevels": 40, "Level": 33, "RateUs": 1}}]}' >"$out/far.json"
"$game" --headless --data-dir "$out/far" --script "$out/far.json" >/dev/null 2>&1 || { echo "could not seed a far player"; exit 1; }
"$game" --headless --data-dir "$out/far" >"$out/log4" 2>&1 || { echo "demo on a far player's folder failed:"; tail -20 "$out/log4"; exit 1; }
grep -q "Level ended: Complete" "$out/log4" || { echo "far player: level not completed"; exit 1; }
mkdir -p "$out/xdg"
XDG_DATA_HOME="$out/xdg" "$game" >"$out/log3" 2>&1 || { echo "demo without --data-dir failed"; tail -20 "$out/log3"; exit 1; }
grep -q "Level ended: Complete" "$out/log3" || { echo "demo without --data-dir: level not completed"; exit 1; }
if [ -n "$(ls -A "$out/xdg")" ]; then echo "the demo wrote into the player's data folder:"; find "$out/xdg"; exit 1; fi
echo "demo ok: twice on one folder, and none of the player's data touched"
