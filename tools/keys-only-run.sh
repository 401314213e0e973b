#!/usr/bin/env bash
# The whole game by keys alone, in a real window (Xvfb, keys sent through the X server with
# xdotool, never the mouse), with the ads at their default fill:
#   splash -> the first-run prompts (a name typed, the control scheme) -> the garage: vehicle 2
#   bought through its confirmation and selected -> the level grid, paged to level 31 -> level 31
#   driven by keys (onto the lift, LIFT DOWN, down the road, into the bay) -> the results left by
#   Escape (HOME) -> Escape on the menu, QUIT -> the game exits with status 0.
# The data folder starts as a player's who has 2,000 Cash and 31 levels open but was never asked
# a name (so the first-run prompts show). Any ad that shows on the way is closed by Escape once
# its close button is up. Every step takes a screenshot; OUT/sheet.png is the contact sheet.
# Needs Xvfb, xdotool and ImageMagick; not part of the test command.
#   tools/keys-only-run.sh [BUILD_DIR] [OUT_DIR]
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
out=${2:-$(mktemp -d)}
game=$build/app/parking
[ -x "$game" ] || { echo "no game at $game"; exit 2; }
for t in Xvfb xdotool import montage; do
  command -v $t >/dev/null || { echo "$t is missing"; exit 2; }
done
mkdir -p "$out"
rm -f "$out"/[0-9][0-9]-*.png "$out/sheet.png"
data=$out/data
rm -rf "$data" && mkdir -p "$data"
cat >"$data/prefs.json" <<'JSON'
{"Cash": {"int": 2000}, "UnlockedLevels": {"int": 31}}
JSON

. "$(dirname "$0")/xvfb.sh"
start_xvfb || { echo "no X server came up"; exit 2; }
gpid=""
trap '[ -n "$gpid" ] && kill $gpid 2>/dev/null; kill $xpid 2>/dev/null' EXIT
log=$out/game.log
DISPLAY=$disp SDL_AUDIODRIVER=dummy "$game" --data-dir "$data" >"$log" 2>&1 &
gpid=$!
started=$(date +%s)
for i in $(seq 300); do
  win=$(DISPLAY=$disp xdotool search --onlyvisible --name "Parking Challenge" 2>/dev/null | tail -1)
  [ -n "$win" ] && break
  kill -0 $gpid 2>/dev/null || break
  sleep 0.1
done
[ -n "$win" ] || { echo "no window"; tail -5 "$log"; exit 1; }
DISPLAY=$disp xdotool windowfocus "$win" 2>/dev/null

failures=0
n=0
x() { DISPLAY=$disp xdotool "$@"; }
shot() { n=$((n + 1)); DISPLAY=$disp import -window root "$out/$(printf %02d $n)-$1.png"; }
key() { x key "$1"; sleep "${2:-0.6}"; }
hold() { x keydown "$1"; sleep "$2"; x keyup "$1"; }
count() { grep -c -- "$1" "$log"; }
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
waitlog() {  # PATTERN [SECONDS]: until the log has one more line with PATTERN than `since`
  local want=$(( ${since:-0} + 1 )) i
  for i in $(seq $(( ${2:-20} * 10 ))); do
    [ "$(count "$1")" -ge "$want" ] && return 0
    sleep 0.1
  done
  fail "waited for \"$1\""
  return 1
}
# An ad that is up is closed by Escape once it may be (its countdown over), as a player would.
ads() {
  local i
  for i in 1 2 3; do
    [ "$(count 'Ad shown')" -gt "$(count 'Ad closed')" ] || return 0
    shot ad
    sleep 6
    shot ad-closable
    x key Escape
    sleep 1
    [ "$(count 'Ad shown')" -gt "$(count 'Ad closed')" ] && fail "Escape did not close the ad"
  done
}

# The splash, then the menu with the name entry focused over the control-scheme prompt.
since=0 waitlog "Scene loaded: Selection" 30
sleep 2
shot first-run
x type Ann
sleep 0.3
shot name-typed
key Return
shot scheme-prompt
key Return
shot menu
pref() { python3 -c 'import json,sys; v=json.load(open(sys.argv[1])).get(sys.argv[2],{}); print(*v.values())' "$data/prefs.json" "$1"; }
[ "$(pref PlayerName)" = Ann ] || fail "the name typed was not stored: \"$(pref PlayerName)\""

# The garage: vehicle 2, bought by Shift+Tab to UNLOCK, Return, YES; the focus comes back to
# the button in UNLOCK's place, SELECT, and Return selects it.
key Return 1.5
ads
shot garage
key Right 1
x key shift+Tab
sleep 0.3
x key shift+Tab
sleep 0.4
shot unlock-focused
key Return 0.8
shot buy-confirmation
key Return 1.2
shot bought-select-focused
key Return 1.5
ads
shot grid
[ "$(pref Vehicle)" = 2 ] || fail "vehicle 2 was not selected (Vehicle: $(pref Vehicle))"

# The grid opens on level 31 (page 4): a page back and forth, a level back and forth, play it.
key Prior 0.8
shot grid-page-3
key Next 0.8
key Left 0.8
key Right 0.8
shot grid-level-31
since=$(count "Scene loaded: Game Play")
x key Return
waitlog "Scene loaded: Game Play" 30
sleep 1.5
ads
shot level-31

# Drive: onto the lift and stop, LIFT DOWN, off it and down the road to the end wall, back into
# the bay, handbrake on, and wait for the bay's bar.
hold Up 2.0
sleep 1.15
hold Down 0.8
sleep 1
shot on-the-lift
key l 5.5
shot lift-down
hold Up 3.0
sleep 7.5
shot at-the-wall
hold Down 0.7
hold space 1.5
since=$(count "Level ended")
waitlog "Level ended" 15
sleep 2.5
ads
shot results
grep -q "Level ended: Complete" "$log" || fail "level 31 was not completed"

# The results by key: Escape is HOME. The menu asks for a rating (a player past level 3): Return
# is its NOT NOW. PLAY again: the garage's interstitial is due by now (the first minute of a run
# has none); Escape closes it, Escape leaves the garage, and on the menu Escape offers to quit:
# Left to QUIT, Return.
since=$(count "Scene loaded: Selection")
x key Escape
waitlog "Scene loaded: Selection" 20
sleep 2
ads
shot home-rate-us
key Return 1
shot menu-again
while [ $(( $(date +%s) - started )) -lt 65 ]; do sleep 1; done  # past the networks' first minute
since=$(count "Ad shown")
key Return 2
waitlog "Ad shown" 5 && shot garage-ad
ads
shot garage-after-ad
key Escape 1.2
shot menu-from-garage
key Escape 0.8
shot quit-prompt
key Left 0.4
shot quit-focused
x key Return
for i in $(seq 100); do kill -0 $gpid 2>/dev/null || break; sleep 0.1; done
if kill -0 $gpid 2>/dev/null; then
  shot still-running
  fail "the game did not quit"
  rc=1
else
  wait $gpid
  rc=$?
  gpid=""
  [ $rc -eq 0 ] || fail "the game exited with status $rc"
fi

montage -label '%t' -pointsize 18 -geometry 480x270+6+6 -tile 4x "$out"/[0-9][0-9]-*.png \
  "$out/sheet.png" 2>/dev/null
echo "screenshots and the contact sheet in $out; ads shown: $(count 'Ad shown')"
[ $failures -eq 0 ] && echo "keys-only run: ok" || echo "keys-only run: $failures failure(s)"
[ $failures -eq 0 ]
