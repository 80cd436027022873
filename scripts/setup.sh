#!/usr/bin/env bash
# Installs what the builds and tests need on a fresh Debian machine.
# Idempotent and quick when everything is present.
set -euo pipefail

packages=(
  g++ make cmake ninja-build ccache lld llvm zstd
  g++-mingw-w64-x86-64-posix mingw-w64-tools binutils-mingw-w64-x86-64
  wine64 xvfb xauth fonts-liberation
  python3-fonttools
  googletest libbenchmark-dev
  libboost-dev libspdlog-dev libfmt-dev libcli11-dev libtomlplusplus-dev nlohmann-json3-dev libmsgsl-dev
)

missing=()
# npm fetches the music font; a machine with its own Node.js (and npm) keeps
# it, since Debian's npm would replace that Node.js.
command -v npm >/dev/null 2>&1 || packages+=(nodejs npm)
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "setup: all packages present"
fi

# The music font the build makes the program's fonts from.
"$(dirname "$0")/fetch_music_font.sh"
