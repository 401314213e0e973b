#!/usr/bin/env bash
# Builds everything and runs every test: the normal build, then the same tests under
# AddressSanitizer + UndefinedBehaviorSanitizer. Installs missing packages first.
# The last line is the total: "N passed, N failed".
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
bash tools/install-deps.sh test || exit 1

jobs=$(nproc)
export SDL_AUDIODRIVER=dummy
total_pass=0
total_fail=0

run_suite() {  # name, build dir, extra cmake args...
  local name=$1 dir=$2
  shift 2
  echo "== $name: configure and build ($dir)"
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null || { total_fail=$((total_fail + 1)); return; }
  if ! cmake --build "$dir" -j "$jobs"; then
    echo "== $name: build failed"
    total_fail=$((total_fail + 1))
    return
  fi
  echo "== $name: tests"
  local log="$dir/ctest-summary.txt"
  (cd "$dir" && ctest -j "$jobs" --output-on-failure --timeout 600) 2>&1 | tee "$log"
  local line pass fail
  line=$(grep -E '[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1)
  if [ -z "$line" ]; then
    if grep -q 'No tests were found' "$log"; then return; fi
    total_fail=$((total_fail + 1))
    return
  fi
  fail=$(echo "$line" | sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/')
  all=$(echo "$line" | sed -E 's/.* failed out of ([0-9]+).*/\1/')
  pass=$((all - fail))
  total_pass=$((total_pass + pass))
  total_fail=$((total_fail + fail))
}

run_suite "release" build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPC_TESTS=ON
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
LSAN_OPTIONS=suppressions=$root/tools/lsan.supp \
  run_suite "sanitizers" build-asan -DCMAKE_BUILD_TYPE=Debug -DPC_SANITIZE=ON -DPC_TESTS=ON -DPC_BENCH=OFF

echo
echo "$total_pass passed, $total_fail failed"
[ "$total_fail" -eq 0 ]
