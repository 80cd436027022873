#!/usr/bin/env bash
# Starts a private virtual X display (Xvfb) for one test run and records its
# number in $1/display, so the Wine runner points the window tests at it and
# a developer's own desktop never sees them. Stopped by xvfb-stop.sh.
#
# Xvfb picks the display number itself (-displayfd) and writes it once it
# takes connections: displays started at the same moment (the end-to-end
# tests' parts, another clone's run) then never end up sharing one, which a
# search for a free number beforehand could not promise.
set -euo pipefail
root="$1"
mkdir -p "$root"
"$(dirname "$0")/xvfb-stop.sh" "$root"
number="$root/xvfb.number"
rm -f "$number"
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp -noreset 3>"$number" >"$root/xvfb.log" 2>&1 &
pid=$!
for _ in $(seq 1 400); do
  if [ -s "$number" ] && grep -q '^[0-9]\+$' "$number"; then
    echo "$pid" >"$root/xvfb.pid"
    echo ":$(cat "$number")" >"$root/display"
    exit 0
  fi
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.05
done
kill "$pid" 2>/dev/null || true
echo "xvfb-start: no display could be started (see $root/xvfb.log)" >&2
exit 1
