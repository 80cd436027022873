#!/usr/bin/env bash
# Builds and runs the Google Benchmark programs (bench/*_bench.cpp) in the
# optimised host build of their own, build/host-release (no sanitizers,
# Release), made when missing; the test builds do not hold them.
#
#   scripts/bench.sh [PROGRAM...] [-- BENCHMARK ARGUMENTS]
#       runs the named programs (all without a name), e.g.
#       scripts/bench.sh native_bench -- --benchmark_filter=Load
#   scripts/bench.sh build
#       builds every benchmark program of both optimised builds: these and
#       the timed Windows commands of bench/windows in build/windows-release
#       (run under Wine by hand, see each program's source).
set -euo pipefail
source "$(dirname "$0")/bench_common.sh"
host_build="$bench_root/build/host-release"
jobs="${QV_JOBS:-3}"

host_configure() {
  if [ -f "$host_build/build.ninja" ] && grep -qxF "QV_BENCHMARKS:BOOL=ON" "$host_build/CMakeCache.txt"; then
    return
  fi
  cmake -S "$bench_root" -B "$host_build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_SANITIZE=OFF \
    -DQV_BENCHMARKS=ON >/dev/null
}

if [ "${1:-}" = build ]; then
  host_configure
  cmake --build "$host_build" -j "$jobs" --target qv_benchmarks
  bench_configure
  cmake --build "$bench_build_dir" -j "$jobs" --target qv_benchmarks
  exit 0
fi

programs=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do
  programs+=("$1")
  shift
done
[ "${1:-}" = -- ] && shift
host_configure
if [ ${#programs[@]} -eq 0 ]; then
  cmake --build "$host_build" -j "$jobs" --target qv_benchmarks
  for source in "$bench_root"/bench/*_bench.cpp; do
    programs+=("$(basename "$source" .cpp)")
  done
else
  cmake --build "$host_build" -j "$jobs" --target "${programs[@]}"
fi
# Timings rise with the machine's load: it is printed with them.
echo "load average before: $(bench_load)"
for program in "${programs[@]}"; do
  "$host_build/bench/$program" "$@"
done
echo "load average after: $(bench_load)"
