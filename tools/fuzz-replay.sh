#!/usr/bin/env bash
# Fuzzes the run recording reader with libFuzzer under AddressSanitizer and UBSan.
#   bash tools/fuzz-replay.sh [SECONDS]     (default 60)
# Builds with clang++-14 into $FUZZ_BUILD_DIR (default build-fuzz-replay/), seeds the corpus with
# recordings our writer makes, and keeps the corpus between runs. A crash leaves its input in that
# folder as crash-*. Exits 77 (skipped) when clang++-14 is not installed.
set -euo pipefail
seconds=${1:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
out=${FUZZ_BUILD_DIR:-$root/build-fuzz-replay}
tool=fuzz-replay
target=fuzz_run_recording
sources=("$root/platform/vehicle/run_recording.cpp" "$root/platform/store/atomic_write.cpp"
  "$root/tests/economy/fuzz_run_recording.cpp")
headers=("$root/platform/vehicle/run_recording.h" "$root/platform/store/atomic_write.h")
source "$root/tools/fuzz-lib.sh"
