#!/usr/bin/env bash
# Fuzzes the vehicle save-file reader with libFuzzer under AddressSanitizer and UBSan.
#   bash tools/fuzz-save.sh [SECONDS]     (default 60)
# Builds with clang++-14 into $FUZZ_BUILD_DIR (default build-fuzz/), seeds the corpus with files our
# writer makes plus the .NET formatter's fixtures, and keeps the corpus between runs. A crash leaves
# its input in that folder as crash-*. Exits 77 (skipped) when clang++-14 is not installed.
set -euo pipefail
seconds=${1:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
out=${FUZZ_BUILD_DIR:-$root/build-fuzz}
tool=fuzz-save
target=fuzz_nrbf
sources=("$root/platform/store/nrbf.cpp" "$root/game/economy/VehicleSaveFile.cpp"
         "$root/platform/store/prefs.cpp" "$root/platform/store/file_read.cpp"
         "$root/platform/store/atomic_write.cpp"
         "$root/platform/misc/log.cpp" "$root/tests/economy/fuzz_nrbf.cpp")
headers=("$root/platform/store/nrbf.h" "$root/platform/store/file_read.h" "$root/platform/store/atomic_write.h"
         "$root/game/economy/VehicleSaveFile.h" "$root/game/economy/VehicleInfo.h")
extra_seeds=("$root"/tests/economy/fixtures/*.bin)
source "$root/tools/fuzz-lib.sh"
