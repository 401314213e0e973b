#!/bin/sh
# Two runs of the game over one data folder. The first buys the second vehicle, upgrades it twice,
# paints it, selects it and starts level 1 with it. Between the runs the save file must hold the
# vehicle owned with two upgrades and the preferences the vehicle chosen; the second run can select
# that vehicle (a locked one would not leave the garage) and play.
set -eu
game=$1
here=$2
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT

"$game" --headless --data-dir "$data" --script "$here/buy_upgrade_play.json" > "$data/run1.log" 2>&1 ||
  { cat "$data/run1.log"; exit 1; }

"$game" save dump "$data/vehiclesInfo.dat" > "$data/save.txt"
grep -q '"VehicleName": "Family Sedan".*"VehicleLocked": false, "UpgradeNo": 2,' "$data/save.txt" ||
  { echo "save file:"; cat "$data/save.txt"; exit 1; }
tr -d ' \n' < "$data/prefs.json" > "$data/prefs.txt"
for want in '"Vehicle":{"int":2}' '"Cash":{"int":500}' '"Gold":{"int":4}' '"Level":{"int":1}'; do
  grep -qF "$want" "$data/prefs.txt" || { echo "missing $want in"; cat "$data/prefs.json"; exit 1; }
done

"$game" --headless --data-dir "$data" --script "$here/select_owned.json" > "$data/run2.log" 2>&1 ||
  { cat "$data/run2.log"; exit 1; }
"$game" save dump "$data/vehiclesInfo.dat" | grep -q '"Family Sedan".*"VehicleLocked": false, "UpgradeNo": 2,'
echo "garage restart: ok"
