#!/usr/bin/env bash
# Sets up, builds and starts the program under Wine: ./scripts/run.sh [FILE]
#
# Installs the Windows build into build/run/install (laid out as the
# installation folder: qvsolivane.exe, support/, fonts/, licences/) and runs
# it in a Wine prefix of its own (build/run/wine). With a display the program
# runs until you close it. Without one (a server) it starts a virtual display,
# waits until the main window shows the document, saves a picture of it to
# build/run/screenshot.png and closes the program.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/windows"
run="$root/build/run"
install="$run/install"
jobs="${QV_JOBS:-3}"

if ! command -v x86_64-w64-mingw32-g++-posix >/dev/null 2>&1 || [ ! -x /usr/lib/wine/wine64 ] ||
   ! command -v Xvfb >/dev/null 2>&1 || [ ! -f "$root/external/bravura/bravura.otf" ]; then
  "$root/scripts/setup.sh"
fi
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake"
fi
cmake --build "$build" -j "$jobs" --target qvsolivane qvharness qv_music_fonts
rm -rf "$install"
cmake --install "$build" --prefix "$install" >/dev/null

# The document: a path as Wine sees it (Z: is the Unix root).
args=()
if [ $# -gt 0 ]; then
  file="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
  [ -f "$file" ] || { echo "run: no such file: $1" >&2; exit 1; }
  args+=("Z:${file//\//\\}")
fi

# A prefix of the program's own, made once.
export QV_WINE_ROOT="$run/wine"
if [ ! -f "$QV_WINE_ROOT/prefix/system.reg" ]; then
  QV_WINE_KEEP=1 "$root/cmake/wine-prefix.sh" "$QV_WINE_ROOT"
fi
wine_run="$root/cmake/wine-run.sh"
exe="Z:${install//\//\\}\\qvsolivane.exe"

if [ -n "${DISPLAY:-}" ]; then
  rm -f "$QV_WINE_ROOT/display"
  exec "$wine_run" "$exe" "${args[@]}"
fi

# No display: a virtual one, stopped again on the way out.
"$root/cmake/xvfb-start.sh" "$QV_WINE_ROOT"
trap '"$root/cmake/xvfb-stop.sh" "$QV_WINE_ROOT"' EXIT
shot="$run/screenshot.png"
rm -f "$shot"
title_args=()
if [ $# -gt 0 ]; then
  # The title shortens a long path from its left, so the end of the name is
  # what stays in it.
  name="$(basename "$1")"
  title_args=(--title-has "${name: -16}")
fi
"$wine_run" "$build/qvsolivane/qvharness.exe" --timeout 120 "${title_args[@]}" \
  --png "Z:${shot//\//\\}" --close -- "$exe" --hidesplash "${args[@]}"
echo "run: the main window is in $shot"
