#!/usr/bin/env bash
# Starts a private virtual X display (Xvfb) for one test run and records its
# number in $1/display, so the Wine runner points the window tests at it and
# a developer's own desktop never sees them. Stopped by xvfb-stop.sh.
set -euo pipefail
root="$1"
mkdir -p "$root"
"$(dirname "$0")/xvfb-stop.sh" "$root"
for n in $(seq 90 250); do
  [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
  Xvfb ":$n" -screen 0 1600x1200x24 -nolisten tcp -noreset >"$root/xvfb.log" 2>&1 &
  pid=$!
  for _ in $(seq 1 100); do
    if [ -e "/tmp/.X11-unix/X$n" ]; then
      echo "$pid" >"$root/xvfb.pid"
      echo ":$n" >"$root/display"
      exit 0
    fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  kill "$pid" 2>/dev/null || true
done
echo "xvfb-start: no display could be started (see $root/xvfb.log)" >&2
exit 1
