#!/usr/bin/env bash
# Times the program's start under Wine, from the process's start: to the
# first painted main window, and to the main window showing a 20,000-note
# MIDI file. Usage: scripts/bench_startup.sh [runs]  (default 5)
# Prints each run and the median, and saves a picture of the shown file to
# build/bench-windows/startup-shown.png. Measures the optimised build
# build/windows-release, made when needed (see bench_common.sh), without
# its debugging information, as scripts/package.sh ships it: a program
# many times the size takes the system longer to load.
set -euo pipefail
source "$(dirname "$0")/bench_common.sh"
runs="${1:-5}"
bench_build
x86_64-w64-mingw32-strip --strip-debug "$bench_install/qvsolivane.exe"
song="$(bench_song)"
bench_start_wine
exe="$(bench_program_path)"
# One run first, so the prefix's own first start is not counted.
"$bench_wine_run" "$bench_harness" --timeout 120 --close -- "$exe" --hidesplash >/dev/null || true

measure() {  # label, harness arguments...
  local label="$1"; shift
  local values=()
  for _ in $(seq 1 "$runs"); do
    local out
    out="$("$bench_wine_run" "$bench_harness" --timeout 120 --close "$@")"
    values+=("$(sed -n 's/^idle-ms //p' <<<"$out" | tr -d '\r')")
  done
  echo "$label: ${values[*]} ms; median $(printf '%s\n' "${values[@]}" | median) ms"
}
# Timings rise with the machine's load: it is printed with them.
echo "load average before: $(bench_load)"
measure "start-up to the first painted window" -- "$exe" --hidesplash
measure "start-up to the shown 20,000-note file" --title-has notes20000.mid -- "$exe" --hidesplash "$(bench_wine_path "$song")"
echo "load average after: $(bench_load)"
# What the timed start showed: the file's first page, music included.
shot="$bench_dir/startup-shown.png"
"$bench_wine_run" "$bench_harness" --timeout 120 --title-has notes20000.mid --png "$(bench_wine_path "$shot")" --close \
  -- "$exe" --hidesplash "$(bench_wine_path "$song")" >/dev/null
echo "the shown file: $shot"
