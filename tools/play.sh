#!/usr/bin/env bash
# Plays the game: a window where a display exists, otherwise a headless demo that plays a level and
# prints what happened. Installs missing packages and builds incrementally first.
# Extra arguments go to the game (e.g. --data-dir DIR, --script FILE).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh play
# Playing needs no test tools: a first configure leaves the tests out. A build folder the test
# command made keeps them.
tests=()
[ -f build/CMakeCache.txt ] || tests=(-DPC_TESTS=OFF)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${tests[@]}" >/dev/null
cmake --build build -j "$(nproc)" --target parking
exec ./build/app/parking "$@"
