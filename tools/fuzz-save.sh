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
cxx=${FUZZ_CXX:-clang++-14}
if ! command -v "$cxx" >/dev/null; then
  echo "fuzz-save: $cxx is not installed; skipping (tools/install-deps.sh installs it)"
  exit 77
fi

mkdir -p "$out/corpus"
sources=("$root/platform/store/nrbf.cpp" "$root/economy/VehicleSaveFile.cpp" "$root/platform/store/prefs.cpp"
         "$root/platform/store/file_read.cpp"
         "$root/platform/misc/log.cpp" "$root/tests/economy/fuzz_nrbf.cpp")
flags=(-std=c++20 -O1 -g -fno-omit-frame-pointer -I"$root")

# Rebuild only when a source or header is newer than the binaries.
stale=0
for f in "${sources[@]}" "$root"/platform/store/nrbf.h "$root"/platform/store/file_read.h "$root"/economy/VehicleSaveFile.h "$root"/economy/VehicleInfo.h \
         "$0"; do
  [ "$f" -nt "$out/fuzz_nrbf" ] && stale=1
done
[ -x "$out/fuzz_nrbf" ] && [ -x "$out/seed_nrbf" ] || stale=1
if [ "$stale" = 1 ]; then
  echo "fuzz-save: building in $out"
  "$cxx" "${flags[@]}" -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined "${sources[@]}" \
    -o "$out/fuzz_nrbf"
  "$cxx" "${flags[@]}" -DNRBF_SEED_MAIN "${sources[@]}" -o "$out/seed_nrbf"
fi

"$out/seed_nrbf" "$out/corpus"
cp "$root"/tests/economy/fixtures/*.bin "$out/corpus/"

cd "$out"  # crash and leak inputs land here
exec ./fuzz_nrbf -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 corpus
