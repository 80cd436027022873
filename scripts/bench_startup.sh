#!/usr/bin/env bash
# Times the program's start under Wine, from the process's start: to the
# first painted main window, and to the main window showing a 20,000-note
# MIDI file. Usage: scripts/bench_startup.sh [runs]  (default 5)
# Prints each run and the median. Builds the Windows program when needed.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/windows"
bench="$root/build/bench-startup"
runs="${1:-5}"
if [ ! -f "$build/build.ninja" ]; then
  "$root/scripts/setup.sh"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake"
fi
cmake --build "$build" -j "${QV_JOBS:-3}" --target qvsolivane qvharness qv_music_fonts >/dev/null
mkdir -p "$bench"

# 20,000 crotchets on one track, 480 ticks a crotchet, a scale up and down.
song="$bench/notes20000.mid"
python3 - "$song" <<'PY'
import struct, sys
events = bytearray()
def var(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.insert(0, 0x80 | (n & 0x7F))
        n >>= 7
    return bytes(out)
events += var(0) + bytes([0xFF, 0x51, 3, 0x07, 0xA1, 0x20])
for i in range(20000):
    pitch = 48 + (i % 24 if (i // 24) % 2 == 0 else 23 - i % 24)
    events += var(0) + bytes([0x90, pitch, 80]) + var(480) + bytes([0x80, pitch, 0])
events += var(0) + bytes([0xFF, 0x2F, 0])
with open(sys.argv[1], "wb") as f:
    f.write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, 480))
    f.write(b"MTrk" + struct.pack(">I", len(events)) + events)
PY

export QV_WINE_ROOT="$bench/wine"
[ -f "$QV_WINE_ROOT/prefix/system.reg" ] || QV_WINE_KEEP=1 "$root/cmake/wine-prefix.sh" "$QV_WINE_ROOT"
"$root/cmake/xvfb-start.sh" "$QV_WINE_ROOT"
trap '"$root/cmake/xvfb-stop.sh" "$QV_WINE_ROOT"' EXIT
wine_run="$root/cmake/wine-run.sh"
harness="$build/qvsolivane/qvharness.exe"
exe="Z:${build//\//\\}\\qvsolivane\\qvsolivane.exe"
# One run first, so the prefix's own first start is not counted.
"$wine_run" "$harness" --timeout 120 --close -- "$exe" --hidesplash >/dev/null || true

median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }
measure() {  # label, harness arguments...
  local label="$1"; shift
  local values=()
  for _ in $(seq 1 "$runs"); do
    local out
    out="$("$wine_run" "$harness" --timeout 120 --close "$@")"
    values+=("$(sed -n 's/^idle-ms //p' <<<"$out" | tr -d '\r')")
  done
  echo "$label: ${values[*]} ms; median $(printf '%s\n' "${values[@]}" | median) ms"
}
# Timings rise with the machine's load: it is printed with them.
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
measure "start-up to the first painted window" -- "$exe" --hidesplash
measure "start-up to the shown 20,000-note file" --title-has notes20000.mid -- "$exe" --hidesplash "Z:${song//\//\\}"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
