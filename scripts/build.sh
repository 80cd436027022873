#!/usr/bin/env bash
# Configures and builds the Windows build (build/windows) and the host build
# (build/host). Usage: scripts/build.sh [windows|host|all]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
which="${1:-all}"
jobs="${QV_JOBS:-$(nproc)}"

# The test builds hold no benchmark programs (they belong to the optimised
# builds of the timing scripts); a build configured before that changed is
# configured again without them.
configure() {  # dir, extra args...
  local dir="$1"; shift
  if [ ! -f "$dir/build.ninja" ] || grep -qxF "QV_BENCHMARKS:BOOL=ON" "$dir/CMakeCache.txt"; then
    cmake -S "$root" -B "$dir" -G Ninja -DQV_BENCHMARKS=OFF "$@"
  fi
}

if [ "$which" = windows ] || [ "$which" = all ]; then
  configure "$root/build/windows" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake"
  cmake --build "$root/build/windows" -j "$jobs"
fi
if [ "$which" = host ] || [ "$which" = all ]; then
  configure "$root/build/host"
  cmake --build "$root/build/host" -j "$jobs"
fi
