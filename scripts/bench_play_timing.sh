#!/usr/bin/env bash
# Measures how punctually playback sends under Wine: plays the first two
# minutes of a corpus MIDI file with the real play timer, with the default
# timer queue at 20 ms and at 1 ms and with the multimedia timer at 1 ms,
# and prints how long after the start the first tick came, the lateness of
# the messages (median, 99th percentile, maximum) and the drift: the change
# of the median lateness from the first tenth of the played time to the last.
# Usage: scripts/bench_play_timing.sh [file.mid] [seconds]
# Measures the optimised build build/windows-release, made when needed (see
# bench_common.sh).
set -euo pipefail
source "$(dirname "$0")/bench_common.sh"
cd "$bench_root"
song="${1:-tests/file/corpus/midi/the-entertainer.mid}"
seconds="${2:-120}"
bench_configure
cmake --build "$bench_build_dir" --target qvwin32_play_timing -j"${QV_JOBS:-3}" >/dev/null
exe="$bench_build_dir/bench/windows/qvwin32_play_timing.exe"
# Timings rise with the machine's load: it is printed with them.
echo "load average before: $(bench_load)"
# The timer queue (the default back-end) at its 20 ms and at 1 ms, and the
# multimedia timer at its 1 ms.
for run in "20" "1" "1 multimedia"; do
  read -r interval backend <<<"$run"
  "$bench_wine_run" "$exe" "$song" "$interval" "$seconds" $backend | tr -d '\r'
done
echo "load average after: $(bench_load)"
