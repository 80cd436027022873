#!/usr/bin/env bash
# Builds the Windows program and zips its installation folder into
# build/QuillotoneSolivane5-<version>-win64.zip, ready to unpack and run.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/windows"
jobs="${QV_JOBS:-3}"
if [ ! -f "$build/build.ninja" ]; then
  "$root/scripts/setup.sh"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake"
fi
cmake --build "$build" -j "$jobs" --target qvsolivane qv_music_fonts
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
name="QuillotoneSolivane5-${version}-win64"
stage="$root/build/package/$name"
rm -rf "$root/build/package"
cmake --install "$build" --prefix "$stage" >/dev/null
mkdir -p "$root/build"
archive="$root/build/$name.zip"
rm -f "$archive"
python3 - "$root/build/package" "$name" "$archive" <<'PY'
import os, sys, zipfile
base, name, archive = sys.argv[1:]
with zipfile.ZipFile(archive, "w", zipfile.ZIP_DEFLATED) as z:
    for folder, _, files in os.walk(os.path.join(base, name)):
        for f in sorted(files):
            path = os.path.join(folder, f)
            z.write(path, os.path.relpath(path, base))
PY
echo "package: $archive"
