#!/usr/bin/env bash
# Fetches the Bravura music font (the npm package @vexflow-fonts/bravura
# 1.0.2) into external/bravura/ of the clone: bravura.otf and its licence.
# The build makes the program's fonts from it (scripts/make_music_fonts.py).
# Quick when the font is already there.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dest="$root/external/bravura"
package="@vexflow-fonts/bravura@1.0.2"
# The font file of that version; a package that differs is refused.
sha256="dca2d90c88437a701b1c2e71fa54e76f9fa41d7deee935d74dc871ea66ecfdd2"
if [ -f "$dest/bravura.otf" ] && [ -f "$dest/LICENSE.txt" ]; then
  exit 0
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
(cd "$work" && npm pack "$package" --silent >/dev/null)
tar -xzf "$work"/vexflow-fonts-bravura-1.0.2.tgz -C "$work" package/bravura.otf package/LICENSE.txt
echo "$sha256  $work/package/bravura.otf" | sha256sum -c --quiet - ||
  { echo "fetch_music_font: $package does not hold the expected bravura.otf" >&2; exit 1; }
mkdir -p "$dest"
mv "$work/package/bravura.otf" "$work/package/LICENSE.txt" "$dest/"
echo "fetch_music_font: $package in $dest"
