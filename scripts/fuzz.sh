#!/usr/bin/env bash
# Builds the libFuzzer targets with clang 16 (build/fuzz; 16 for
# std::source_location with this libstdc++) and runs each for a
# while on its seed corpus. Exits non-zero when a target finds a crash, a
# leak, a sanitizer report or a hang; the reproducer is left in build/fuzz.
# Usage: scripts/fuzz.sh [seconds per target, default 30] [target ...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-30}"
shift || true
jobs="${QV_JOBS:-$(nproc)}"
dir="$root/build/fuzz"

# Real fuzzing is a developer's tool, not part of the test command: clang is
# installed here, on first use, rather than by setup.sh.
if ! command -v clang++-16 >/dev/null 2>&1; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends clang-16 libclang-rt-16-dev
fi

# Optimised, with the sanitizers and assertions kept: an unoptimised reader
# runs a few inputs a second, which fuzzes next to nothing. Configured on
# every run, so a tree made by an older script is brought to these flags.
# Warnings of another compiler are not errors here: the g++ builds hold the
# code to -Werror.
CC=clang-16 CXX=clang++-16 cmake -S "$root" -B "$dir" -G Ninja -DQV_FUZZ=ON -DQV_WERROR=OFF -DQV_BENCHMARKS=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g" \
  >/dev/null
cmake --build "$dir" -j "$jobs"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for source in "$root"/fuzz/*_fuzz.cpp; do
    targets+=("$(basename "$source" .cpp)")
  done
fi

status=0
for target in "${targets[@]}"; do
  seeds="$root/fuzz/corpus/$target"
  work="$dir/corpus/$target"
  mkdir -p "$work" "$dir/artifacts/$target"
  args=()
  [ -d "$seeds" ] && args+=("$seeds")
  echo "== fuzzing $target for ${seconds}s =="
  # A hang is an input that takes a minute: the instrumented readers take
  # seconds over the largest seeds on a busy machine.
  if ! ( cd "$dir/artifacts/$target" &&
         ASAN_OPTIONS="detect_leaks=1" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
         "$dir/fuzz/$target" -max_total_time="$seconds" -timeout=60 -rss_limit_mb=2048 \
           -max_len=65536 -print_final_stats=1 "$work" "${args[@]}" ); then
    echo "fuzz: $target found a fault; reproducer in $dir/artifacts/$target" >&2
    status=1
  fi
done
exit $status
