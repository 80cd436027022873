# Shared by the timed commands that run the Windows program under Wine
# (bench_startup.sh, bench_page.sh); sourced, not run. They measure an
# optimised build of their own, build/windows-release, so the figures are
# those a user sees; the tests keep using the Debug build build/windows.
#
#   bench_configure         configures the optimised build (once, and again
#                           when its flags changed)
#   bench_build             configures and builds the program, the harness
#                           and the fonts, and installs the program into
#                           build/bench-windows/install (laid out as a user's
#                           installation folder, so it finds its support
#                           files and the music font as it does there)
#   bench_song              writes the 20,000-note MIDI file; prints its path
#   bench_staves_song N     writes N notes on 64 staves as a MIDI file; prints
#                           its path
#   bench_start_wine        makes (once) the benchmark's Wine prefix, forgets
#                           the program's settings in it and starts its
#                           virtual display, stopped when the script ends
#   bench_program_path      the program as Wine names it (QV_BENCH_EXE: another)
#   median                  the median of the numbers on standard input

bench_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bench_build_dir="$bench_root/build/windows-release"
bench_dir="$bench_root/build/bench-windows"
bench_install="$bench_dir/install"
bench_wine_run="$bench_root/cmake/wine-run.sh"
bench_harness="$bench_build_dir/qvsolivane/qvharness.exe"

# The optimised build is also the one scripts/package.sh ships: optimised,
# with the debugging symbols that the package keeps apart for crash reports.
bench_release_flags="-O3 -DNDEBUG -g"

# Configures the optimised build when it is missing or was made with other
# flags. It holds the Windows benchmark programs too (bench/windows), which
# the test build does not.
bench_configure() {
  if [ ! -f "$bench_build_dir/build.ninja" ]; then
    "$bench_root/scripts/setup.sh"
  elif grep -qxF "CMAKE_CXX_FLAGS_RELEASE:STRING=$bench_release_flags" "$bench_build_dir/CMakeCache.txt" &&
       grep -qxF "QV_BENCHMARKS:BOOL=ON" "$bench_build_dir/CMakeCache.txt"; then
    return
  fi
  cmake -S "$bench_root" -B "$bench_build_dir" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$bench_root/cmake/mingw-w64-x86_64.cmake" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_FLAGS_RELEASE="$bench_release_flags" -DCMAKE_C_FLAGS_RELEASE="$bench_release_flags" \
    -DQV_BENCHMARKS=ON >/dev/null
}

bench_build() {
  bench_configure
  cmake --build "$bench_build_dir" -j "${QV_JOBS:-3}" --target qvsolivane qvharness qv_music_fonts >/dev/null
  mkdir -p "$bench_dir"
  rm -rf "$bench_install"
  cmake --install "$bench_build_dir" --prefix "$bench_install" >/dev/null
}

# What the songs' generators share: MIDI's variable-length numbers. Put at
# the head of a generator's unquoted here-document, which holds no "$".
bench_midi_python='import struct, sys
def var(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.insert(0, 0x80 | (n & 0x7F))
        n >>= 7
    return bytes(out)'

# 20,000 crotchets on one track, 480 ticks a crotchet, a scale up and down.
bench_song() {
  local song="$bench_dir/notes20000.mid"
  python3 - "$song" <<PY
$bench_midi_python
events = bytearray()
events += var(0) + bytes([0xFF, 0x51, 3, 0x07, 0xA1, 0x20])
for i in range(20000):
    pitch = 48 + (i % 24 if (i // 24) % 2 == 0 else 23 - i % 24)
    events += var(0) + bytes([0x90, pitch, 80]) + var(480) + bytes([0x80, pitch, 0])
events += var(0) + bytes([0xFF, 0x2F, 0])
with open(sys.argv[1], "wb") as f:
    f.write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, 480))
    f.write(b"MTrk" + struct.pack(">I", len(events)) + events)
PY
  echo "$song"
}

# The notes as crotchets on 64 tracks of one stave each (format 1, a tempo
# track first), each track a scale up and down in its own range.
bench_staves_song() {
  local notes="$1"
  local song="$bench_dir/staves$notes.mid"
  python3 - "$song" "$notes" <<PY
$bench_midi_python
path, total, tracks = sys.argv[1], int(sys.argv[2]), 64
chunks = [var(0) + bytes([0xFF, 0x51, 3, 0x07, 0xA1, 0x20]) + var(0) + bytes([0xFF, 0x2F, 0])]
for t in range(tracks):
    count = total // tracks + (1 if t < total % tracks else 0)
    channel = t % 16 if t % 16 != 9 else 10
    low = 36 + (t % 8) * 6
    events = bytearray()
    for i in range(count):
        pitch = low + (i % 12 if (i // 12) % 2 == 0 else 11 - i % 12)
        events += var(0) + bytes([0x90 | channel, pitch, 80]) + var(480) + bytes([0x80 | channel, pitch, 0])
    events += var(0) + bytes([0xFF, 0x2F, 0])
    chunks.append(bytes(events))
with open(path, "wb") as f:
    f.write(b"MThd" + struct.pack(">IHHH", 6, 1, len(chunks), 480))
    for chunk in chunks:
        f.write(b"MTrk" + struct.pack(">I", len(chunk)) + chunk)
PY
  echo "$song"
}

bench_start_wine() {
  export QV_WINE_ROOT="$bench_dir/wine"
  [ -f "$QV_WINE_ROOT/prefix/system.reg" ] || QV_WINE_KEEP=1 "$bench_root/cmake/wine-prefix.sh" "$QV_WINE_ROOT"
  # Every timing starts from a first run's settings: the program remembers
  # its installation folder, zoom and windows, which an earlier run of
  # another program (a build tree's) would otherwise hand this one.
  rm -rf "$QV_WINE_ROOT"/prefix/drive_c/users/*/AppData/Local/Pellucidora
  "$bench_root/cmake/xvfb-start.sh" "$QV_WINE_ROOT"
  trap '"$bench_root/cmake/xvfb-stop.sh" "$QV_WINE_ROOT"' EXIT
}

# QV_BENCH_EXE names another program to time (a copy of an earlier build
# in the installation folder beside this one, to compare the two under the
# same load). A program run from the build tree would not find the music
# font and would time boxes instead of music symbols.
bench_program_path() {
  local exe="${QV_BENCH_EXE:-$bench_install/qvsolivane.exe}"
  echo "Z:${exe//\//\\}"
}

# A Unix path as Wine names it.
bench_wine_path() { echo "Z:${1//\//\\}"; }

median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }

bench_load() { cut -d' ' -f1-3 /proc/loadavg; }
