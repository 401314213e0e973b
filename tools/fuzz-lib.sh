# Shared by the tools/fuzz-*.sh scripts: builds one libFuzzer target with clang++-14 under
# AddressSanitizer and UBSan (each source its own object, compiled side by side on every core and
# rebuilt only when it, a listed header or these scripts changed), lets the target write its seeds
# into the corpus and fuzzes for $seconds. A crash leaves its input in $out as crash-*. Exits 77
# (skipped) when the compiler is not installed.
#
# The caller sets: tool (its name for messages), target (binary name), sources and headers (arrays),
# seconds, root, out; optionally extra_seeds (an array of files copied into the corpus) and
# extra_flags (an array of compiler and linker flags, such as -I paths and libraries) and plain (the
# sources among them that are linked but never run: compiled quickly, without sanitizers or coverage).
# FUZZ_JOBS sets how many compiles run at once (default: the number of cores).
cxx=${FUZZ_CXX:-clang++-14}
if ! command -v "$cxx" >/dev/null; then
  echo "$tool: $cxx is not installed; skipping (tools/install-deps.sh installs it)"
  exit 77
fi

mkdir -p "$out/corpus" "$out/obj"
# Line tables are enough for a crash's stack; full debug info would double the compile.
flags=(-std=c++20 -O1 -gline-tables-only -fno-omit-frame-pointer -I"$root"
       -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined)
more=()
if [ -n "${extra_flags+set}" ]; then more=("${extra_flags[@]}"); fi
compile_flags=() link_flags=()
for f in "${more[@]}"; do
  case "$f" in -l* | -L* | -Wl,* | -pthread) link_flags+=("$f") ;; *) compile_flags+=("$f") ;; esac
done

# Everything is rebuilt when a header or a script changed; otherwise only the sources newer than
# their objects.
all=0
for f in "${headers[@]}" "$root/tests/fuzz_seeds.h" "$0" "$root/tools/fuzz-lib.sh"; do
  [ "$f" -nt "$out/$target" ] && all=1
done
[ -x "$out/$target" ] || all=1
objects=() todo=()
for src in "${sources[@]}"; do
  rel=${src#"$root"/}
  kind=checked
  for p in ${plain+"${plain[@]}"}; do [ "$p" = "$src" ] && kind=plain; done
  obj="$out/obj/${rel//\//_}.o"
  objects+=("$obj")
  if [ "$all" = 1 ] || [ "$src" -nt "$obj" ]; then todo+=("$out/$kind.rsp" "$obj" "$src"); fi
done
if [ ${#todo[@]} -gt 0 ] || [ "$all" = 1 ]; then
  echo "$tool: building in $out ($(( ${#todo[@]} / 3 )) of ${#sources[@]} sources)"
  # The compile flags go through response files, each quoted, so paths may hold spaces.
  rsp() {
    for f in "$@"; do
      f=${f//\\/\\\\}
      printf '"%s"\n' "${f//\"/\\\"}"
    done
  }
  rsp "${flags[@]}" "${compile_flags[@]}" >"$out/checked.rsp"
  rsp -std=c++20 -O0 -g0 -I"$root" "${compile_flags[@]}" >"$out/plain.rsp"
  if [ ${#todo[@]} -gt 0 ]; then
    printf '%s\0' "${todo[@]}" |
      xargs -0 -n 3 -P "${FUZZ_JOBS:-$(nproc)}" sh -c '"$0" "@$1" -c -o "$2" "$3"' "$cxx" || exit 1
  fi
  "$cxx" -fsanitize=fuzzer,address,undefined "${objects[@]}" "${link_flags[@]}" -o "$out/$target" || exit 1
fi

if [ -n "${extra_seeds+set}" ] && [ ${#extra_seeds[@]} -gt 0 ]; then cp "${extra_seeds[@]}" "$out/corpus/"; fi

cd "$out"  # crash and leak inputs land here
# A finding exits 1: the fuzzer's own code for it, 77, is the code ctest takes for "skipped".
FUZZ_SEEDS_TO="$out/corpus" exec "./$target" -max_total_time="$seconds" -timeout=10 \
  -rss_limit_mb=2048 -error_exitcode=1 -timeout_exitcode=1 -print_final_stats=1 corpus
