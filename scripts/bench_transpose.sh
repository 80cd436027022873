#!/usr/bin/env bash
# Times Transpose, its undo and its redo under Wine on a large song: a MIDI
# file of 100,000 crotchets on 64 tracks, one stave each, opened, all
# selected and transposed up a tone through the Transpose dialog, then
# undone and redone; each from the command until the program is back in its
# message loop with the page painted (the harness's "busy-ms").
# Usage: scripts/bench_transpose.sh [runs] [notes] [cycles]  (defaults 3,
# 100000, 2): each run starts the program once and transposes, undoes and
# redoes `cycles` times (the first of each is the one a user meets first).
# Prints every run's times and the medians of each step. Measures the
# optimised build build/windows-release, made when needed (see
# bench_common.sh).
set -euo pipefail
source "$(dirname "$0")/bench_common.sh"
runs="${1:-3}"
notes="${2:-100000}"
cycles="${3:-2}"
bench_build
song="$(bench_staves_song "$notes")"
settings="$bench_dir/transpose-settings.toml"
printf '[configure]\nmididevices = false\n\n[Warnings]\nTranspose = false\n' >"$settings"
bench_start_wine
exe="$(bench_program_path)"
# One run first, so the prefix's own first start is not counted.
"$bench_wine_run" "$bench_harness" --timeout 120 --close -- "$exe" --hidesplash >/dev/null || true

# Per cycle: Select All (undo and redo leave nothing selected), Transpose
# (up two semitones, confirmed with OK), Undo, Redo; each is followed by one
# timed wait, the Select All's is not reported.
steps=()
for _ in $(seq 1 "$cycles"); do
  steps+=(--command 210 --idle --command 311 --fill 3401=2 --confirm --command 24341 --idle --command 24342 --idle)
done
names=(transpose undo redo)
declare -A times
echo "load average before: $(bench_load)"
for run in $(seq 1 "$runs"); do
  # Into a file: the program left running holds the harness's output open.
  out="$bench_dir/transpose-run.out"
  "$bench_wine_run" "$bench_harness" --timeout 300 --title-has "staves$notes.mid" "${steps[@]}" -- "$exe" --hidesplash \
    --config "$(bench_wine_path "$settings")" "$(bench_wine_path "$song")" >"$out" || true
  # Closing would ask whether to save the changed song: the program is
  # ended with the prefix's other processes instead.
  "$bench_root/cmake/wine-session.sh" stop "$QV_WINE_ROOT" || true
  mapfile -t busy < <(sed -n 's/^busy-ms //p' "$out" | tr -d '\r')
  line="run $run:"
  for cycle in $(seq 0 $((cycles - 1))); do
    for step in 0 1 2; do
      value="${busy[$((cycle * 4 + step + 1))]:-?}"
      times["$cycle,$step"]+="$value "
      line+=" ${names[$step]}$((cycle + 1)) $value ms"
    done
  done
  echo "$line"
done
echo "load average after: $(bench_load)"
for cycle in $(seq 0 $((cycles - 1))); do
  for step in 0 1 2; do
    echo "median ${names[$step]} $((cycle + 1)) at $notes notes: $(tr ' ' '\n' <<<"${times["$cycle,$step"]}" | grep -v '^$' | median) ms"
  done
done
