#!/usr/bin/env bash
# Builds the optimised Windows program and zips its installation folder into
# build/QuillotoneSolivane5-<version>-win64.zip, ready to unpack and run.
# The program's debugging symbols are kept apart, in
# build/QuillotoneSolivane5-<version>-win64-symbols.zip: the shipped program
# names them (a GNU debug link with their checksum), so a debugger reading a
# crash report from a user finds functions and lines with them.
#
# The optimised build is build/windows-release, the one the timing scripts
# measure (see bench_common.sh).
set -euo pipefail
source "$(dirname "$0")/bench_common.sh"
root="$bench_root"
build="$bench_build_dir"
jobs="${QV_JOBS:-3}"
bench_configure
cmake --build "$build" -j "$jobs" --target qvsolivane qv_music_fonts
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
name="QuillotoneSolivane5-${version}-win64"
stage="$root/build/package/$name"
symbols="$root/build/package/$name-symbols"
rm -rf "$root/build/package"
cmake --install "$build" --prefix "$stage" >/dev/null
# Every licence of what the zip holds ships with it, or nothing ships.
if [ -s "$build/missing-licences.txt" ]; then
  echo "package: licences not found (install their packages with scripts/setup.sh):" >&2
  cat "$build/missing-licences.txt" >&2
  exit 1
fi
mkdir -p "$symbols"
exe="$stage/qvsolivane.exe"
x86_64-w64-mingw32-objcopy --only-keep-debug "$exe" "$symbols/qvsolivane.exe.debug"
x86_64-w64-mingw32-strip --strip-debug "$exe"
( cd "$symbols" && x86_64-w64-mingw32-objcopy --add-gnu-debuglink=qvsolivane.exe.debug "$exe" )
mkdir -p "$root/build"
zip_folder() {  # folder name under build/package, archive
  rm -f "$2"
  python3 - "$root/build/package" "$1" "$2" <<'PY'
import os, sys, zipfile
base, name, archive = sys.argv[1:]
with zipfile.ZipFile(archive, "w", zipfile.ZIP_DEFLATED) as z:
    for folder, _, files in os.walk(os.path.join(base, name)):
        for f in sorted(files):
            path = os.path.join(folder, f)
            z.write(path, os.path.relpath(path, base))
PY
}
zip_folder "$name" "$root/build/$name.zip"
zip_folder "$name-symbols" "$root/build/$name-symbols.zip"
echo "package: $root/build/$name.zip"
echo "symbols: $root/build/$name-symbols.zip"
