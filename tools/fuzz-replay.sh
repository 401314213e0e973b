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
cxx=${FUZZ_CXX:-clang++-14}
if ! command -v "$cxx" >/dev/null; then
  echo "fuzz-replay: $cxx is not installed; skipping (tools/install-deps.sh installs it)"
  exit 77
fi

mkdir -p "$out/corpus"
sources=("$root/platform/vehicle/run_recording.cpp" "$root/tests/economy/fuzz_run_recording.cpp")
flags=(-std=c++20 -O1 -g -fno-omit-frame-pointer -I"$root")

stale=0
for f in "${sources[@]}" "$root"/platform/vehicle/run_recording.h "$0"; do
  [ "$f" -nt "$out/fuzz_run_recording" ] && stale=1
done
[ -x "$out/fuzz_run_recording" ] && [ -x "$out/seed_run_recording" ] || stale=1
if [ "$stale" = 1 ]; then
  echo "fuzz-replay: building in $out"
  "$cxx" "${flags[@]}" -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined "${sources[@]}" \
    -o "$out/fuzz_run_recording"
  "$cxx" "${flags[@]}" -DRUN_SEED_MAIN "${sources[@]}" -o "$out/seed_run_recording"
fi

"$out/seed_run_recording" "$out/corpus"

cd "$out"  # crash and leak inputs land here
exec ./fuzz_run_recording -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 corpus
