#!/usr/bin/env bash
# What the front end costs a player who leaves it alone: starts the game in Xvfb on a fresh data
# folder, answers the first-run prompts (name, then controls) by clicking their OK buttons about
# 3 s in, then reads the game's CPU time between 10 s and 20 s after the start and prints it as a
# share of one core.
#
#   bench/menu/menu-cpu.sh [--cores 0,1] [--garage] [--answered] [--rounds N] [-- GAME_COMMAND...]
#
# --garage opens the garage (Play) after the prompts; --answered starts on a data folder where the
# prompts were answered in an earlier run (no input at all); the default command is
# ./build/app/parking.
# Needs Xvfb and xdotool (tools/install-deps.sh).
set -u
cores=0,1; garage=0; answered=0; rounds=1; game=(./build/app/parking)
while [ $# -gt 0 ]; do
  case "$1" in
    --cores) cores=$2; shift 2 ;;
    --garage) garage=1; shift ;;
    --answered) answered=1; shift ;;
    --rounds) rounds=$2; shift 2 ;;
    --) shift; game=("$@"); break ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done
ticks=$(getconf CLK_TCK)
cpu_of() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null || echo 0; }
for round in $(seq "$rounds"); do
  disp=:$(( 200 + RANDOM % 500 ))
  Xvfb "$disp" -screen 0 1280x720x24 -nolisten tcp >/dev/null 2>&1 & xpid=$!
  data=$(mktemp -d)
  if [ "$answered" = 1 ]; then
    printf '{"Controls": {"string": "Steering"}, "PlayerName": {"string": "Rover"}, %s}\n' \
      '"ShowSettingDialogue": {"int": 1}, "Sound": {"int": 1}' >"$data/prefs.json"
  fi
  sleep 1
  start=$(date +%s.%N)
  DISPLAY=$disp SDL_AUDIODRIVER=dummy taskset -c "$cores" "${game[@]}" --data-dir "$data" \
    >"$data/game.log" 2>&1 & gpid=$!
  sleep 3
  # At 1280x720 with no window manager the window sits at 0,0: name OK, controls OK, Play.
  click() { DISPLAY=$disp xdotool mousemove "$1" "$2" click 1; sleep 0.7; }
  if [ "$answered" = 0 ]; then click 640 474; click 640 594; fi
  if [ "$garage" = 1 ]; then click 640 370; fi
  wait_until() { while (( $(echo "$(date +%s.%N) - $start < $1" | bc) )); do sleep 0.05; done; }
  wait_until 10; c0=$(cpu_of $gpid); t0=$(date +%s.%N)
  wait_until 20; c1=$(cpu_of $gpid); t1=$(date +%s.%N)
  kill $gpid 2>/dev/null; wait $gpid 2>/dev/null
  kill $xpid 2>/dev/null; wait $xpid 2>/dev/null
  rm -rf "$data"
  echo "round $round: $(echo "scale=1; 100 * ($c1 - $c0) / $ticks / ($t1 - $t0)" | bc)% of one core"
done
