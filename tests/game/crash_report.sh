#!/usr/bin/env bash
# The game killed by SIGSEGV mid-run leaves a crash report beside its log (what happened, the
# version, a backtrace, the last log lines), ends with the signal's status, and the next start
# names the report once. The log keeps the last five runs. Nothing is written outside the game's
# own folders of a fresh home.
#   crash_report.sh GAME
set -uo pipefail
game=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy HOME="$out/home"
unset DISPLAY WAYLAND_DISPLAY XDG_STATE_HOME XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME
mkdir -p "$HOME"
state="$HOME/.local/state/parking-challenge"
fail() { echo "crash report: $*"; exit 1; }
echo '{"scene": "Selection", "frames": 10000000}' >"$out/long.json"

"$game" --headless --script "$out/long.json" >"$out/run1" 2>&1 &
pid=$!
# Killed once the menu is up (its line is in the log file).
for _ in $(seq 1 300); do
  grep -q "Scene loaded: Selection" "$state/parking.log" 2>/dev/null && break
  sleep 0.1
done
sleep 0.3
kill -SEGV $pid
wait $pid
status=$?
[ $status -eq 139 ] || fail "status $status after SIGSEGV, wanted 139"
reports=("$state"/crash-*.txt)
[ ${#reports[@]} -eq 1 ] && [ -f "${reports[0]}" ] || fail "no single crash report in $state: $(ls "$state")"
report=${reports[0]}
for want in "What: signal 11, SIGSEGV" "Version: parking " "Backtrace:" "log lines:" "Scene loaded: Selection"; do
  grep -qF "$want" "$report" || { cat "$report"; fail "the report has no \"$want\""; }
done
grep -qF "$report" "$out/run1" || fail "the crashed run did not say where its report is"

# The next start says where the report is, the one after does not.
"$game" --headless >"$out/run2" 2>&1 || fail "the demo after the crash failed"
grep -qF "The last run crashed; its report is at $report" "$out/run2" || fail "the next start did not name the report"
"$game" --headless >"$out/run3" 2>&1 || fail "the third run failed"
grep -q "The last run crashed" "$out/run3" && fail "the report was named a second time"

# Rotation: after more runs, five logs, the newest first.
for _ in 1 2 3; do "$game" --version >/dev/null; "$game" --headless >/dev/null 2>&1; done
logs=$(ls "$state" | grep -c '^parking.*\.log$')
[ "$logs" -eq 5 ] || fail "$logs log files, wanted 5: $(ls "$state")"
grep -q "Level ended: Complete" "$state/parking.log" || fail "the newest log is not the last run's"

# The folder and its files are the player's alone.
[ "$(stat -c %a "$state")" = 700 ] || fail "the log folder is $(stat -c %a "$state"), wanted 700"
[ "$(stat -c %a "$state/parking.log")" = 600 ] && [ "$(stat -c %a "$report")" = 600 ] ||
  fail "a log or report file is readable by others"

# Only the game's folders exist in the fresh home (the demo plays on a throw-away data folder).
extra=$(cd "$HOME" && find . -mindepth 1 | grep -v -e '^\./\.local$' -e '^\./\.local/state$' \
  -e '^\./\.local/state/parking-challenge' -e '^\./\.local/share$' -e '^\./\.local/share/parking-challenge')
[ -z "$extra" ] || fail "written outside the game's folders: $extra"
echo "crash report ok: $report"
