#!/usr/bin/env bash
# One overview screenshot of every level of the play scene, laid out on one sheet (10 per row,
# a row per page of the level grid), and one larger sheet per page beside it (OUT-page1.png ...).
# Needs a display: run under xvfb-run.
#   tools/contact-sheet.sh BUILD_DIR OUT.png
set -euo pipefail
build=${1:-build}
out=${2:-contact-sheet.png}
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
n=$(ls "$root"/content/levels/level*.json | wc -l)
shots=()
for i in $(seq 1 "$n"); do
  # Start the level from the play scene, switch to the level overview, let it settle, take the
  # picture.
  cat >"$work/l$i.json" <<JSON
{"scene": "Game Play", "frames": 200, "events": [
  {"at": 0, "prefs": {"Level": $i, "Vehicle": 1}},
  {"at": 0.05, "call": {"target": "/GameManager", "op": "Restart"}},
  {"at": 1.0, "call": {"target": "/Camera Handler", "op": "ShowGameLevel"}},
  {"at": 3.0, "screenshot": "$work/l$i.png"}]}
JSON
  SDL_AUDIODRIVER=dummy "$build/app/parking" --data-dir "$work/data" --size 640x360 \
    --script "$work/l$i.json" >/dev/null 2>&1 || echo "level $i: run failed" >&2
  shots+=("$work/l$i.png")
done
"$build/app/contact-sheet" "$out" 10 256 "${shots[@]}"
echo "$out"
for ((p = 0; p * 10 < n; p++)); do
  page="${out%.png}-page$((p + 1)).png"
  "$build/app/contact-sheet" "$page" 5 512 "${shots[@]:p*10:10}"
  echo "$page"
done
