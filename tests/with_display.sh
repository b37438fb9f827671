#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a command on a virtual X display of its own (Xvfb, 1024x768, 24 bits) and ends with its status. Servers are
# started one at a time, each on the first number no other server holds, and used once they answer: two servers
# started at once on one number (as `xvfb-run -a` does for tests started together) can leave neither reachable. The
# server never resets when its last client goes, which would turn away the clients that come just then.
# Usage: with_display.sh COMMAND [ARGUMENTS...]
set -euo pipefail
log=$(mktemp)
server=""
trap '[ -z "$server" ] || kill "$server" 2>/dev/null || true; wait 2>/dev/null || true; rm -f "$log"' EXIT
exec 9>/tmp/quillrun-displays.lock
flock 9
for ((number = 100; number < 200; number++)); do
    [ ! -e "/tmp/.X$number-lock" ] || continue
    Xvfb ":$number" -screen 0 1024x768x24 -nolisten tcp -noreset >"$log" 2>&1 &
    server=$!
    for ((i = 0; i < 400; i++)); do
        ! xdpyinfo -display ":$number" >/dev/null 2>&1 && kill -0 "$server" 2>/dev/null || break
        sleep 0.05
    done
    if kill -0 "$server" 2>/dev/null && xdpyinfo -display ":$number" >/dev/null 2>&1; then
        break
    fi
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
    server=""
done
flock -u 9
exec 9>&-
[ -n "$server" ] || { echo "FAIL: no virtual display could be started: $(tail -3 "$log")" >&2; exit 1; }
export DISPLAY=":$number"
unset XAUTHORITY
status=0
"$@" || status=$?
exit "$status"
