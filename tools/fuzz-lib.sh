# Shared by the tools/fuzz-*.sh scripts: builds one libFuzzer target (and a seed maker from the
# same sources) with clang++-14 under AddressSanitizer and UBSan, rebuilding only when a source or
# header is newer than the binaries, seeds the corpus and fuzzes for $seconds. A crash leaves its
# input in $out as crash-*. Exits 77 (skipped) when the compiler is not installed.
#
# The caller sets: tool (its name for messages), target (binary name), seed_define (the macro that
# turns the sources into the seed maker), sources and headers (arrays), seconds, root, out;
# optionally extra_seeds (an array of files copied into the corpus) and extra_flags (an array of
# compiler and linker flags added after the sources, such as -I paths and libraries).
cxx=${FUZZ_CXX:-clang++-14}
if ! command -v "$cxx" >/dev/null; then
  echo "$tool: $cxx is not installed; skipping (tools/install-deps.sh installs it)"
  exit 77
fi

mkdir -p "$out/corpus"
flags=(-std=c++20 -O1 -g -fno-omit-frame-pointer -I"$root")

stale=0
for f in "${sources[@]}" "${headers[@]}" "$0" "$root/tools/fuzz-lib.sh"; do
  [ "$f" -nt "$out/$target" ] && stale=1
done
[ -x "$out/$target" ] && [ -x "$out/seed_$target" ] || stale=1
if [ "$stale" = 1 ]; then
  echo "$tool: building in $out"
  more=()
  if [ -n "${extra_flags+set}" ]; then more=("${extra_flags[@]}"); fi
  "$cxx" "${flags[@]}" -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    "${sources[@]}" "${more[@]}" -o "$out/$target"
  "$cxx" "${flags[@]}" -D"$seed_define" "${sources[@]}" "${more[@]}" -o "$out/seed_$target"
fi

"$out/seed_$target" "$out/corpus"
if [ -n "${extra_seeds+set}" ] && [ ${#extra_seeds[@]} -gt 0 ]; then cp "${extra_seeds[@]}" "$out/corpus/"; fi

cd "$out"  # crash and leak inputs land here
exec "./$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 corpus
