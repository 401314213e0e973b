#!/usr/bin/env bash
# Builds the ad tests (and only what they need) with ThreadSanitizer in build-tsan/ and runs them:
# the ad networks deliver their callbacks from a worker thread, and this checks that nothing the
# main thread touches is shared with it unguarded. Not part of tools/test.sh (its own build of the
# engine costs minutes); run it after changing platform/ads or ads/:  bash tools/tsan-ads.sh
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPC_TSAN=ON -DPC_BENCH=OFF >/dev/null
cmake --build build-tsan -j "$jobs" --target test_ads
SDL_AUDIODRIVER=dummy TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
  ./build-tsan/tests/ads/test_ads --gtest_brief=1
