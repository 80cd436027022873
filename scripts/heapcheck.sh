#!/usr/bin/env bash
# Runs the end-to-end tests (the real program under Wine) with Wine's heap
# checking on (WINEDEBUG=warn+heap): freed blocks are filled and kept back
# from reuse for a while, and blocks are checked as they are freed, so memory
# used after it was freed, freed twice or written past its end fails a test
# or is reported, where a plain run passes without a sign. Run it before
# resolving work that touches threads or the lifetime of windows.
# Usage: scripts/heapcheck.sh [GTEST_FILTER]  (default: every end-to-end test)
# Builds build/windows's test targets as needed; the whole log is kept in
# build/windows/heapcheck.log. Exits non-zero when a test failed or Wine
# reported a damaged heap.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/windows"
jobs="${QV_JOBS:-3}"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake"
fi
cmake --build "$build" -j "$jobs" --target qvsolivane qvharness qvsolivane_tests
log="$build/heapcheck.log"
status=0
start=$SECONDS
# The fixtures (prefix, display, installed program) come with the test. Only
# the heap's channel speaks; Wine writes what it finds in any process (the
# program the tests start too) to the test's output.
WINEDEBUG="-all,err+heap,warn+heap" GTEST_FILTER="${1:-*}" \
  ctest --test-dir "$build" -R '^qvsolivane_tests(_[0-9]+)?$' -j "$jobs" -V 2>&1 | tee "$log" | grep -E '^[0-9]+: \[ +(RUN|OK|FAILED) +\]|tests passed|Test +#' || true
grep -qE '100% tests passed' "$log" || status=1
# Wine names the heap it found damaged on its heap channel.
if grep -E '(err|warn):heap' "$log" >"$log.found"; then
  echo "heapcheck: Wine reported damaged heaps:"
  sort "$log.found" | uniq -c | sort -rn | head -20
  status=1
fi
rm -f "$log.found"
echo "heapcheck: $((SECONDS - start)) s, $( [ $status -eq 0 ] && echo passed || echo FAILED ) (log: $log)"
exit $status
