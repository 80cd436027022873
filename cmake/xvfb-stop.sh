#!/usr/bin/env bash
# Stops the virtual display that xvfb-start.sh started under $1.
set -uo pipefail
root="$1"
if [ -f "$root/xvfb.pid" ]; then
  kill "$(cat "$root/xvfb.pid")" 2>/dev/null || true
fi
rm -f "$root/xvfb.pid" "$root/display"
exit 0
