#!/usr/bin/env bash
# Random play for a while: keys, pointer clicks and drags anywhere on the screen (so whatever
# control is there gets pressed), throttle and steering, on every screen the buttons lead to. The
# seed is printed; SOAK_SEED=N replays the same run. Resident memory is sampled every 5 s of real
# time (SOAK_SAMPLE=seconds changes that) and printed at the end, so a long run of the normal build
# shows whether it levels off.
#   tools/soak.sh [minutes of game time, default 10] [game executable, default build/app/parking]
# SOAK_NO_QUIT=1 leaves Escape out of the keys, so a long run is not ended by a quit prompt.
set -uo pipefail
minutes=${1:-10}
game=${2:-$(dirname "$0")/../build/app/parking}
seed=${SOAK_SEED:-$(( $(date +%s) % 100000 ))}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
unset DISPLAY WAYLAND_DISPLAY
echo "soak: $minutes min of game time, seed $seed (SOAK_SEED=$seed replays it)"
python3 - "$out/soak.json" "$minutes" "$seed" <<'PY'
import json, os, random, sys
path, minutes, seed = sys.argv[1], float(sys.argv[2]), int(sys.argv[3])
rnd = random.Random(seed)
keys = ["Return", "Return", "Return", "Escape", "Up", "Down", "Left", "Right", "Space", "W", "A", "S", "D", "Tab"]
if os.environ.get("SOAK_NO_QUIT"):  # a long memory run: Escape opens the quit prompts
    keys.remove("Escape")
end = minutes * 60
ev, t = [], 0.5
while t < end:
    r = rnd.random()
    if r < 0.45:  # a click somewhere: most screens are mostly buttons
        x, y = rnd.uniform(0, 1280), rnd.uniform(0, 720)
        ev.append({"at": t, "pointer": "down", "x": x, "y": y, "id": 0})
        ev.append({"at": t + 0.05, "pointer": "up", "x": x, "y": y, "id": 0})
    elif r < 0.6:  # a drag (sliders, scroll views, the camera)
        x, y = rnd.uniform(0, 1280), rnd.uniform(0, 720)
        ev.append({"at": t, "pointer": "down", "x": x, "y": y, "id": 0})
        for i in range(1, 6):
            ev.append({"at": t + 0.03 * i, "pointer": "move", "x": min(1280, max(0, x + rnd.uniform(-60, 60) * i)),
                       "y": min(720, max(0, y + rnd.uniform(-30, 30) * i)), "id": 0})
        ev.append({"at": t + 0.2, "pointer": "up", "x": x, "y": y, "id": 0})
    elif r < 0.85:  # a key press and release
        k = rnd.choice(keys)
        ev.append({"at": t, "key": k, "down": True})
        ev.append({"at": t + rnd.uniform(0.03, 1.5), "key": k, "down": False})
    else:  # driving axes
        ev.append({"at": t, "axis": rnd.choice(["Steer", "Throttle", "Brake"]), "value": rnd.uniform(-1, 1)})
    t += rnd.uniform(0.1, 0.6)
json.dump({"scene": "Splash", "seed": seed, "frames": int(end * 60) + 1, "events": ev}, open(path, "w"))
PY
"$game" --headless --data-dir "$out/data" --script "$out/soak.json" >"$out/log" 2>&1 &
pid=$!
rss=()
while kill -0 "$pid" 2>/dev/null; do
  r=$(awk '/VmRSS/ {print $2}' "/proc/$pid/status" 2>/dev/null)
  [ -n "$r" ] && rss+=("$((r / 1024))")
  sleep "${SOAK_SAMPLE:-5}"
done
wait "$pid"
status=$?
scenes=$(grep -c "Scene loaded" "$out/log")
levels=$(grep -c "Level ended" "$out/log")
echo "soak: exit $status, $scenes scene loads, $levels levels ended"
echo "soak: resident MB every ${SOAK_SAMPLE:-5} s: ${rss[*]:-(run too short to sample)}"
tail -3 "$out/log"
if [ $status -ne 0 ] || grep -qE "ERROR: AddressSanitizer|runtime error:|LeakSanitizer" "$out/log"; then
  echo "soak FAILED (seed $seed):"; grep -E "Sanitizer|runtime error|error" "$out/log" | head -20
  exit 1
fi
echo "soak ok"
