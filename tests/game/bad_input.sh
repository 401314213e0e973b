#!/usr/bin/env bash
# The game executable on bad command lines, bad scripts and bad files in its data folder: each ends
# with the documented status and one line that names the culprit; a bad data file never stops play.
set -uo pipefail
game=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
export SDL_VIDEODRIVER=dummy
unset DISPLAY WAYLAND_DISPLAY
fail=0
touch "$out/a-file"
echo '{"frames": 2, "scene": "Selection"}' >"$out/short.json"

# expect STATUS TEXT ARGS...: the run ends with STATUS and its output holds TEXT.
expect() {
  local want=$1 text=$2
  shift 2
  "$game" "$@" >"$out/log" 2>&1
  local got=$?
  if [ "$got" != "$want" ] || ! grep -qF -- "$text" "$out/log"; then
    echo "FAIL: parking $* -> exit $got (want $want, with \"$text\"):"; tail -3 "$out/log"; fail=1
  fi
}

# Command lines.
expect 0 "Exit status: 0 done" --help
expect 0 "Usage: parking" -h
expect 2 "--bogus" --bogus
expect 2 "--frames" --frames -1
expect 2 "--frames" --frames abc
expect 2 "--seed" --seed x
expect 2 "--seed" --seed -1
expect 2 "--seed" --seed 18446744073709551616
expect 2 "--seed" --seed 99999999999999999999
expect 2 "--size" --size 0x0
expect 2 "--size" --size 1280x720junk
expect 2 "--fps" --fps -2
expect 2 "--data-dir: needs a folder name" --data-dir ""
expect 2 "--data-dir: $out/a-file exists and is not a folder" --data-dir "$out/a-file"
expect 2 "--content" --content "$out/none"
# Scripts: refused before the first frame (2), or failing in play (1).
echo '{"frames": -1}' >"$out/s1.json"
expect 2 "\"frames\": must be a whole number" --headless --data-dir "$out/d" --script "$out/s1.json"
echo '{"dt": 1e30}' >"$out/s2.json"
expect 2 "\"dt\"" --headless --data-dir "$out/d" --script "$out/s2.json"
expect 2 "is a FIFO, not a regular file" --headless --data-dir "$out/d" --script <(echo '{}')
expect 2 "is a directory" --headless --data-dir "$out/d" --script "$out"
echo '{"frames": 5, "scene": "Selection", "events": [{"at": 0, "call": {"target": "/Canvas", "op": "NoSuchOp"}}]}' >"$out/s3.json"
expect 1 "no operation 'NoSuchOp' on /Canvas" --headless --data-dir "$out/d" --script "$out/s3.json"

# Bad preferences in the data folder: the game starts on defaults, keeps the file aside, says so.
plant() {  # NAME SETUP-COMMAND TEXT
  local d="$out/data-$1"
  rm -rf "$d"; mkdir -p "$d"
  (cd "$d" && eval "$2")
  if ! timeout 60 "$game" --headless --data-dir "$d" --script "$out/short.json" >"$out/log" 2>&1; then
    echo "FAIL: $1: the game did not start:"; tail -3 "$out/log"; fail=1; return
  fi
  if [ "$(grep -cF "prefs.json" "$out/log")" != 1 ] || ! grep -qF -- "$3" "$out/log"; then
    echo "FAIL: $1: want one line about prefs.json with \"$3\":"; grep prefs.json "$out/log"; fail=1
  fi
  [ -e "$d/prefs.json.corrupt" ] || [ -L "$d/prefs.json.corrupt" ] || { echo "FAIL: $1: nothing kept aside"; fail=1; }
}
plant garbage "printf 'xyz' > prefs.json" "not a JSON object"
plant truncated "printf '{\"Cash\": {\"int\": 5' > prefs.json" "not a JSON object"
plant empty ": > prefs.json" "not a JSON object"
plant directory "mkdir prefs.json" "a directory"
plant device "ln -s /dev/zero prefs.json" "a character device"
plant fifo "mkfifo prefs.json" "a FIFO"
plant over-cap "head -c 2000000 /dev/zero | tr '\\0' ' ' > prefs.json" "over the limit of 1 MiB"
plant wrong-type "printf '{\"Cash\": {\"int\": \"500\"}}' > prefs.json" "Cash (not a whole number)"
plant huge "printf '{\"UnlockedLevels\": {\"int\": 4294967298}}' > prefs.json" "UnlockedLevels (past 32 bits)"
plant nan "printf '{\"Volume\": {\"float\": NaN}}' > prefs.json" "not a JSON object"

# A save file that is a FIFO is refused at once, not waited on.
d="$out/data-save-fifo"; mkdir -p "$d"; mkfifo "$d/vehiclesInfo.dat"
timeout 60 "$game" --headless --data-dir "$d" --script "$out/short.json" >"$out/log" 2>&1 \
  || { echo "FAIL: a FIFO save file stopped the game"; tail -3 "$out/log"; fail=1; }
grep -qF "is a FIFO" "$out/log" || { echo "FAIL: the FIFO save file was not named"; fail=1; }

[ $fail = 0 ] && echo "bad input ok"
exit $fail
