#!/usr/bin/env bash
# Kills the headless game with SIGKILL at random moments while it writes its preferences and its
# save file, then checks after each kill that both still read, that the next start keeps what the
# last completed write stored, and that it clears the temporary files the kill left.
#   kill_test.sh GAME [KILLS]
set -uo pipefail
game=$1
kills=${2:-20}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
unset DISPLAY WAYLAND_DISPLAY
data="$out/data"
seed=${KILL_SEED:-$RANDOM}
echo "kill test: $kills kills, seed $seed (KILL_SEED=$seed reproduces the kill times)"
RANDOM=$seed
# Every 20 ms of game time a preference write; every 50 ms a save-file write.
python3 - "$out/write.json" <<'PY'
import json, sys
ev = []
for i in range(1, 3001):
    ev.append({"at": round(i * 0.02, 3), "prefs": {"Seq": i}})
    if i % 5 == 0:
        ev.append({"at": round(i * 0.02, 3), "call": {"target": "/Garage", "op": "Save"}})
json.dump({"scene": "Selection", "frames": 4000, "events": ev}, open(sys.argv[1], "w"))
PY
echo '{"scene": "Selection", "frames": 2}' >"$out/start.json"
# The stored Seq; 0 before the first write.
seq_of() {
  [ -e "$1" ] || { echo 0; return; }
  python3 -c 'import json,sys; print(json.load(open(sys.argv[1])).get("Seq",{}).get("int",0))' "$1"
}
fail=0
for k in $(seq 1 "$kills"); do
  "$game" --headless --data-dir "$data" --script "$out/write.json" >"$out/log" 2>&1 &
  pid=$!
  sleep "0.$(printf '%03d' $((RANDOM % 900 + 50)))"
  kill -9 "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  before=$(seq_of "$data/prefs.json") || { echo "FAIL kill $k: prefs.json does not parse"; fail=1; break; }
  if [ -e "$data/vehiclesInfo.dat" ] && ! "$game" save dump "$data/vehiclesInfo.dat" >/dev/null 2>"$out/dump"; then
    echo "FAIL kill $k: the save file does not read:"; cat "$out/dump"; fail=1; break
  fi
  # The next start reads both files whole (no file moved aside) and keeps the last stored Seq.
  if ! "$game" --headless --data-dir "$data" --script "$out/start.json" >"$out/log2" 2>&1; then
    echo "FAIL kill $k: the next start failed:"; tail -3 "$out/log2"; fail=1; break
  fi
  if grep -qE "unreadable|bad-[0-9]|\.corrupt" "$out/log2"; then
    echo "FAIL kill $k: the next start found a torn file:"; grep -E "unreadable|corrupt|bad-" "$out/log2"; fail=1; break
  fi
  after=$(seq_of "$data/prefs.json")
  [ "$after" = "$before" ] || { echo "FAIL kill $k: Seq was $before before the start, $after after"; fail=1; break; }
  if ls "$data" | grep -q '\.tmp-'; then echo "FAIL kill $k: temporary files left:"; ls "$data"; fail=1; break; fi
  echo "kill $k: Seq $before kept"
done
[ $fail = 0 ] && echo "kill test ok: $kills kills, nothing torn or lost"
exit $fail
