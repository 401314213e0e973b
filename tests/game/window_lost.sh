#!/usr/bin/env bash
# Losing the window ends the game cleanly: destroyed by another client, the display going away,
# or SIGTERM: each time exit status 0, and the save file the menu wrote is still there. A window
# destroyed mid-frame once corrupted the GL driver's buffers in about one run in eight, so that
# case runs three times.
set -uo pipefail
game=$1
out=$(mktemp -d)
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || { echo "Xvfb or xdotool missing: skipped"; exit 77; }
xpid=""
cleanup() { [ -n "$xpid" ] && kill "$xpid" 2>/dev/null; rm -rf "$out"; }
trap cleanup EXIT
. "$(dirname "$0")/../../tools/xvfb.sh"
start_x() { start_xvfb; }
wait_window() {
  for i in $(seq 100); do
    win=$(DISPLAY=$disp xdotool search --name "Parking Challenge" 2>/dev/null | tail -1)
    [ -n "$win" ] && return 0
    sleep 0.1
  done
  return 1
}
fail=0
for how in destroy display sigterm destroy destroy; do
  start_x || { echo "no free display"; exit 77; }
  rm -rf "$out/data"
  DISPLAY=$disp SDL_AUDIODRIVER=dummy "$game" --data-dir "$out/data" >"$out/log" 2>&1 &
  gpid=$!
  wait_window || { echo "$how: no window appeared"; cat "$out/log"; kill $gpid; exit 1; }
  # Past the splash: the menu is up once the garage's save file is written.
  for i in $(seq 200); do [ -s "$out/data/vehiclesInfo.dat" ] && break; sleep 0.1; done
  sleep 0.3
  case $how in
    destroy) DISPLAY=$disp xdotool windowclose "$win" ;;
    display) kill "$xpid"; xpid="" ;;
    sigterm) kill -TERM $gpid ;;
  esac
  for i in $(seq 300); do kill -0 $gpid 2>/dev/null || break; sleep 0.1; done
  if kill -0 $gpid 2>/dev/null; then echo "$how: the game is still running"; kill -9 $gpid; fail=1; fi
  wait $gpid; rc=$?
  [ -n "$xpid" ] && { kill "$xpid" 2>/dev/null; wait "$xpid" 2>/dev/null; xpid=""; }
  if [ $rc -ne 0 ]; then echo "$how: exit status $rc"; tail -5 "$out/log"; fail=1; fi
  if [ ! -s "$out/data/vehiclesInfo.dat" ]; then echo "$how: the save file was not kept"; ls -la "$out/data"; fail=1; fi
  echo "$how: exit $rc"
done
exit $fail
