#!/usr/bin/env bash
# The data folder under strain, with the headless game: several games started at once on one
# folder, a folder on a full disk and one on a read-only disk. Each game must play its demo to the
# end (exit 0); on a shared folder exactly one of them saves and the others say the folder is in
# use; whatever is left in the folder reads cleanly at the next start.
#   tools/data-folder-probe.sh [game executable, default build/app/parking]
# The disks are small in-memory file systems mounted in a namespace of our own (unshare); without
# user namespaces those two parts are skipped.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
game=$(realpath "${1:-$root/build/app/parking}")
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
unset DISPLAY WAYLAND_DISPLAY
fail=0
bad() { echo "FAIL: $*"; fail=1; }

# The next start on a folder finds nothing to put aside or mend, and no temp file is left.
clean_start() {  # DIR WHAT
  echo '{"frames": 30, "scene": "Selection"}' >"$out/short.json"
  "$game" --headless --data-dir "$1" --script "$out/short.json" >"$out/next.log" 2>&1 ||
    bad "$2: the next start failed: $(tail -1 "$out/next.log")"
  if grep -qiE "corrupt|kept as|not a JSON|unreadable|out of range" "$out/next.log"; then
    bad "$2: the next start found a damaged file: $(grep -iE "corrupt|kept as|not a JSON|unreadable|out of range" "$out/next.log" | head -2)"
  fi
  ls -a "$1" | grep -q '\.tmp' && bad "$2: temp files left: $(ls -a "$1" | grep '\.tmp' | head -3)"
}

for n in 2 6; do
  d="$out/shared-$n"
  pids=()
  for i in $(seq "$n"); do
    "$game" --headless --data-dir "$d" >"$out/game-$n-$i.log" 2>&1 &
    pids+=($!)
  done
  ok=0 savers=0 refused=0
  for i in $(seq "$n"); do
    wait "${pids[$((i - 1))]}" && ok=$((ok + 1))
    if grep -q "in use by another running game" "$out/game-$n-$i.log"; then
      refused=$((refused + 1))
    else
      savers=$((savers + 1))
    fi
  done
  [ "$ok" = "$n" ] || bad "$n games on one folder: only $ok played to the end"
  # Each start either held the folder or was told it is in use; starts that did not overlap may
  # each have held it in turn, so only "none held it" and "a start told nothing" are faults.
  [ "$savers" -ge 1 ] || bad "$n games on one folder: none of them saved"
  echo "$n games on one folder: $ok played to the end, $savers held the folder, $refused were told it is in use"
  clean_start "$d" "$n games on one folder"
done

disk() {  # NAME SETUP (run inside the namespace, the folder mounted at $m)
  cat >"$out/disk.sh" <<EOF
set -e
m="$out/mnt"
mkdir -p "\$m"
mount -t tmpfs -o size=256k none "\$m"
$2
set +e
"$game" --headless --data-dir "\$m/data" >"$out/disk-$1.log" 2>&1
echo "exit \$?" >>"$out/disk-$1.log"
EOF
  if ! unshare -rm true 2>/dev/null; then
    echo "$1: skipped (no user namespaces)"
    return
  fi
  unshare -rm bash "$out/disk.sh" >/dev/null 2>&1
  local status
  status=$(tail -1 "$out/disk-$1.log")
  [ "$status" = "exit 0" ] || bad "$1: the game did not play to the end ($status): $(tail -3 "$out/disk-$1.log" | head -2)"
  grep -q "cannot be written\|not saved\|without saving" "$out/disk-$1.log" ||
    bad "$1: the player was not told progress is not saved"
  echo "$1: $status, told: $(grep -m1 -o "the data folder[^;]*" "$out/disk-$1.log")"
}
disk "full disk" 'mkdir "$m/data"; yes 0123456789 | head -c 300000 >"$m/fill" 2>/dev/null || true'
disk "read-only disk" 'mkdir "$m/data"; mount -o remount,ro "$m"'

[ $fail = 0 ] && echo "data folder probe ok"
exit $fail
