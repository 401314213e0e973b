#!/usr/bin/env bash
# Kills the headless game with SIGKILL at random moments while it buys and upgrades every vehicle
# of the garage, then starts it again and checks that what was paid matches what was bought: Cash
# plus the prices of the vehicles bought is the starting Cash, Gold plus the upgrades' prices the
# starting Gold. A kill between the payment and the unlock must not leave either one alone.
#   purchase_kill_test.sh GAME [KILLS]
set -uo pipefail
game=$1
kills=${2:-17}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
unset DISPLAY WAYLAND_DISPLAY
seed=${KILL_SEED:-$RANDOM}
echo "purchase kill test: $kills kills, seed $seed (KILL_SEED=$seed reproduces the kill times)"
RANDOM=$seed
cash0=50000 gold0=200
# A player who has been here before (no first-run prompts over the menu).
echo '{"scene": "Selection", "frames": 3, "events": [{"at": 0, "prefs": {"Cash": '$cash0', "Gold": '$gold0',
  "PlayerName": "Tester", "ShowSettingDialogue": 1, "Controls": "Steering"}}]}' >"$out/setup.json"
echo '{"scene": "Selection", "frames": 2}' >"$out/start.json"
# Into the garage, then every 20 ms of game time one step: buy each vehicle and upgrade it 4 times.
python3 - "$out/buy.json" <<'PY'
import json, sys
panel = "/Canvas/Vehicle Selection"
ev = [{"at": 0.1, "key": "Return", "down": True}, {"at": 0.15, "key": "Return", "down": False}]
t = 0.3
def call(op):
    global t
    ev.append({"at": round(t, 3), "call": {"target": panel, "op": op}})
    t += 0.02
for i in range(6):
    if i:
        call("RightArrowButton")
    call("UnlockVehicleOnShow"); call("UnlockVehicleConfirmed")
    for _ in range(4):
        call("UpgradeVehicleOnShow"); call("UpgradeVehicleConfirmed")
json.dump({"scene": "Selection", "frames": int(t * 60) + 30, "events": ev}, open(sys.argv[1], "w"))
PY
# "cash gold bought upgrades pending" of a data folder, with the prices of the shipped garage.
state() {
  "$game" save dump "$1/vehiclesInfo.dat" >"$out/dump" 2>&1 || { echo "unreadable"; return; }
  python3 - "$1/prefs.json" "$out/dump" <<'PY'
import json, sys
prefs = json.load(open(sys.argv[1]))
cars = json.load(open(sys.argv[2]))
cash = prefs.get("Cash", {}).get("int", 0)
gold = prefs.get("Gold", {}).get("int", 0)
bought = sum(c["Price"] for c in cars if not c["VehicleLocked"])
ups = sum(c["UpgradeNo"] * c["UpgradePrice"] for c in cars)
n = sum(1 for c in cars if not c["VehicleLocked"]) - 1
u = sum(c["UpgradeNo"] for c in cars)
print(cash + bought, gold + ups, n, u, "GarageOrder" in prefs)
PY
}
fail=0 partial=0
# Unkilled, the script buys the whole garage: otherwise the kills below would prove nothing.
"$game" --headless --data-dir "$out/whole" --script "$out/setup.json" >"$out/log" 2>&1
"$game" --headless --data-dir "$out/whole" --script "$out/buy.json" >"$out/log" 2>&1
read -r paidCash paidGold cars ups pending <<<"$(state "$out/whole")"
if [ "$cars" != 5 ] || [ "$ups" != 24 ] || [ "$paidCash" != "$cash0" ]; then
  echo "FAIL: without a kill the script bought $cars vehicles and $ups upgrades (want 5 and 24)"
  tail -3 "$out/log"
  exit 1
fi
for k in $(seq 1 "$kills"); do
  data="$out/data-$k"
  "$game" --headless --data-dir "$data" --script "$out/setup.json" >"$out/log" 2>&1 ||
    { echo "FAIL: the set-up run failed"; fail=1; break; }
  "$game" --headless --data-dir "$data" --script "$out/buy.json" >"$out/log" 2>&1 &
  pid=$!
  sleep "0.$(printf '%03d' $((RANDOM % 800 + 50)))"
  kill -9 "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  if ! "$game" --headless --data-dir "$data" --script "$out/start.json" >"$out/log2" 2>&1; then
    echo "FAIL kill $k: the next start failed:"; tail -3 "$out/log2"; fail=1; break
  fi
  read -r paidCash paidGold cars ups pending <<<"$(state "$data")"
  if [ "$paidCash" != "$cash0" ] || [ "$paidGold" != "$gold0" ] || [ "$pending" != "False" ]; then
    echo "FAIL kill $k: $cars vehicles bought, $ups upgrades; Cash + prices $paidCash (of $cash0)," \
      "Gold + upgrade prices $paidGold (of $gold0), an order left: $pending"
    fail=1
    break
  fi
  [ "$cars" != 5 ] || [ "$ups" != 24 ] && partial=$((partial + 1))
  echo "kill $k: $cars vehicles bought, $ups upgrades, all paid"
  rm -rf "$data"
done
[ $fail = 0 ] && echo "purchase kill test ok: $kills kills ($partial during the purchases), every purchase paid"
exit $fail
