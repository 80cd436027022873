#!/usr/bin/env bash
# Runs a Windows executable under Wine in the throw-away prefix that the test
# fixture made for this test run (QV_WINE_ROOT), or a private one next to this
# build when the prefix does not exist yet.
set -euo pipefail
root="${QV_WINE_ROOT:-${TMPDIR:-/tmp}/qv-wine-$(id -u)}"
export WINEPREFIX="$root/prefix"
export HOME="$root/home"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
wine="${QV_WINE:-/usr/lib/wine/wine64}"
# Window tests draw on the run's private virtual display when one is up.
if [ -f "$root/display" ]; then
  export DISPLAY="$(cat "$root/display")"
fi
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$(dirname "$root")"
  exec 9>"$root.lock"
  flock 9
  [ -f "$WINEPREFIX/system.reg" ] || "$(dirname "$0")/wine-prefix.sh" "$root"
  flock -u 9
  exec 9>&-
fi
exec "$wine" "$@"
