#!/usr/bin/env bash
# Measures how punctually playback sends under Wine: plays the first two
# minutes of a corpus MIDI file with the real play timer, once with the
# default 20 ms interval and once with 1 ms, and prints the lateness of the
# messages (median, 99th percentile, maximum) and the drift: the change of
# the median lateness from the first tenth of the played time to the last. Usage: scripts/bench_play_timing.sh [file.mid] [seconds]
# Uses the build tree in QV_BUILD_DIR (default build/windows), building the
# tool there when needed.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${QV_BUILD_DIR:-build/windows}"
song="${1:-tests/file/corpus/midi/the-entertainer.mid}"
seconds="${2:-120}"
cmake --build "$build" --target qvwin32_play_timing -j"${QV_JOBS:-2}" >/dev/null
exe="$build/bench/windows/qvwin32_play_timing.exe"
# Timings rise with the machine's load: it is printed with them.
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
for interval in 20 1; do
  cmake/wine-run.sh "$exe" "$song" "$interval" "$seconds" | tr -d '\r'
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
