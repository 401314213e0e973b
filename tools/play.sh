#!/usr/bin/env bash
# Plays the game: a window where a display exists, otherwise a headless demo that plays a level and
# prints what happened. Installs missing packages and builds incrementally first.
# Extra arguments go to the game (e.g. --data-dir DIR, --script FILE).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target parking
exec ./build/app/parking "$@"
