#!/usr/bin/env bash
# Builds both builds and runs every test: the host build (sanitizers, with
# every fuzz target's corpus and reproducers replayed) first, then the
# Windows build under Wine. Exits non-zero on any failure; the last lines are
# CTest's own summary. Real fuzzing with clang is scripts/fuzz.sh.
# Usage: scripts/test.sh [windows|host|all]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
which="${1:-all}"
jobs="${QV_JOBS:-$(nproc)}"
case "$which" in
  windows|host|all) ;;
  *) echo "usage: scripts/test.sh [windows|host|all]" >&2; exit 2 ;;
esac

"$root/scripts/build.sh" "$which"

status=0
if [ "$which" = host ] || [ "$which" = all ]; then
  echo "== host build tests (AddressSanitizer, UBSan) =="
  ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}" \
    ctest --test-dir "$root/build/host" --output-on-failure -j "$jobs" || status=1
fi
if [ "$which" = windows ] || [ "$which" = all ]; then
  echo "== Windows build tests (under Wine) =="
  # Under Wine the tests spend much of their time waiting for the program
  # and the Wine server (a third of two cores' time when one test ran per
  # core), so two run per core.
  ctest --test-dir "$root/build/windows" --output-on-failure -j "$((jobs * 2))" || status=1
fi
exit $status
