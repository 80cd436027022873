#!/usr/bin/env bash
# Starts the Wine session of a test run's prefix (under ROOT, as the Wine
# runner finds it) before the tests that share it start, and ends it after
# them. The start returns once the session's desktop is finished, and a
# keeper stays on the desktop until the end, so that Wine never closes it
# and brings up another while tests start (READY_EXE,
# tests/wine/desktop_ready.cpp, says why: a program that looks at the desktop
# while Wine's desktop process is still making it cannot make message-only
# windows for the rest of its run when it has no display).
# Usage: wine-session.sh start ROOT READY_EXE | wine-session.sh stop ROOT
set -euo pipefail
wine="${QV_WINE:-/usr/lib/wine/wine64}"
wineserver="$(dirname "$wine")/wineserver"
[ -x "$wineserver" ] || wineserver="$(command -v wineserver || echo /usr/lib/wine/wineserver)"
action="$1"
root="$2"
export WINEPREFIX="$root/prefix"
case "$action" in
  start)
    # A session left by a run that was broken off goes first: its desktop
    # may hang on a display that has gone.
    "$wineserver" -k >/dev/null 2>&1 || true
    "$wineserver" -w
    # What stays up (the keeper, and the desktop and services that the first
    # program of the session starts, which inherit its output) must not hold
    # CTest's output pipe: CTest would wait for it to close. Their output
    # goes to the session's log, which is shown once the start returns.
    log="$root/wine-session.log"
    status=0
    QV_WINE_ROOT="$root" "$(dirname "$0")/wine-run.sh" "$3" </dev/null >"$log" 2>&1 || status=$?
    cat "$log"
    exit $status
    ;;
  stop)
    "$wineserver" -k >/dev/null 2>&1 || true
    ;;
  *)
    echo "usage: wine-session.sh start ROOT READY_EXE | wine-session.sh stop ROOT" >&2
    exit 2
    ;;
esac
