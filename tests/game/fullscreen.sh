#!/usr/bin/env bash
# Fullscreen through real keys on an X display without a window manager (which carries no switch
# out): F11 and Alt+Return each switch it and store it as "Fullscreen", the game keeps drawing for
# the window's real size (the display's own figure for the window), the next start comes back in
# fullscreen, and --windowed starts in a window without changing the stored choice.
#   fullscreen.sh GAME
set -uo pipefail
game=$1
out=$(mktemp -d)
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || { echo "Xvfb or xdotool missing: skipped"; exit 77; }
xpid=""
gpid=""
cleanup() { [ -n "$gpid" ] && kill "$gpid" 2>/dev/null; [ -n "$xpid" ] && kill "$xpid" 2>/dev/null; rm -rf "$out"; }
trap cleanup EXIT
fail() { echo "fullscreen: $*"; tail -20 "$out/log"; exit 1; }
. "$(dirname "$0")/../../tools/xvfb.sh"
start_xvfb || { echo "no X server came up"; exit 77; }
export DISPLAY=$disp
export SDL_AUDIODRIVER=dummy
stored() { python3 -c "import json,sys; print(json.load(open(sys.argv[1])).get('Fullscreen', {}).get('int', 0))" "$out/data/prefs.json" 2>/dev/null || echo 0; }
start() {
  "$game" --data-dir "$out/data" --size 800x600 "$@" >"$out/log" 2>&1 &
  gpid=$!
  for i in $(seq 100); do
    win=$(xdotool search --name "Parking Challenge" 2>/dev/null | tail -1)
    [ -n "$win" ] && break
    sleep 0.1
  done
  [ -n "$win" ] || fail "no window appeared"
  for i in $(seq 200); do [ -s "$out/data/vehiclesInfo.dat" ] && break; sleep 0.1; done
  xdotool windowfocus "$win" 2>/dev/null
  sleep 0.5
}
stop() { kill "$gpid"; wait "$gpid" 2>/dev/null; gpid=""; }
# Waits for the n-th line starting with $1 in the log; prints it.
line() {
  for i in $(seq 50); do
    l=$(grep "^$1" "$out/log" | sed -n "${2}p")
    [ -n "$l" ] && { echo "$l"; return 0; }
    sleep 0.1
  done
  return 1
}
geometry() { xdotool getwindowgeometry "$win" | sed -n 's/.*Geometry: //p'; }

start
xdotool key F11
l=$(line "Window: fullscreen" 1) || fail "F11 did not switch to fullscreen"
[ "$l" = "Window: fullscreen, drawing $(geometry)" ] || fail "draws for a size the window does not have: $l, window $(geometry)"
[ "$(stored)" = 1 ] || fail "fullscreen by F11 not stored"
xdotool key alt+Return
line "Window: windowed" 1 >/dev/null || fail "Alt+Return did not switch back"
[ "$(stored)" = 0 ] || fail "windowed by Alt+Return not stored"
xdotool key alt+Return
line "Window: fullscreen" 2 >/dev/null || fail "Alt+Return did not switch to fullscreen"
sleep 0.3
stop
[ "$(stored)" = 1 ] || fail "fullscreen not stored at the end"

# The stored choice comes back; --windowed overrides it for one run only.
start
l=$(line "Window: fullscreen" 1) || fail "the stored fullscreen did not come back"
[ "$l" = "Window: fullscreen, drawing $(geometry)" ] || fail "starts drawing for a size the window does not have: $l, window $(geometry)"
stop
start --windowed
grep -q "^Window: fullscreen" "$out/log" && fail "--windowed started in fullscreen"
stop
[ "$(stored)" = 1 ] || fail "--windowed changed the stored choice"
echo "fullscreen ok: F11, Alt+Return, stored, drawn for the window's own size ($(geometry 2>/dev/null || echo gone))"
