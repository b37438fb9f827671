#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Drives the real program on a virtual display: runs a text file that carries the execute bit, as every file on a
# FAT or SMB mount does, and checks that the desktop's opener (a recording xdg-open first in PATH) was handed it;
# then runs a path that does not exist and checks that the warning box comes up and the program goes on after it.
# Usage: run_failure_e2e.sh QUILLRUN SCREENSHOT_DIR
set -euo pipefail
quillrun=$(realpath "$1") shots=$2
. "$(dirname "$0")/preamble.sh"

mkdir -p "$shots" "$work/bin" "$work/shared" "$work/start"

# The desktop's opener as Qt finds it: xdg-open in PATH, before any web browser it would try.
export OPENED_OUT="$work/opened.txt"
cat > "$work/bin/xdg-open" <<'EOF'
#!/bin/sh
printf '%s\n' "$@" > "$OPENED_OUT.part"
mv "$OPENED_OUT.part" "$OPENED_OUT"
EOF
chmod 755 "$work/bin/xdg-open"
export PATH="$work/bin:$PATH"
unset BROWSER DEFAULT_BROWSER

document="$work/shared/notes.txt"
printf 'touch "%s"\n' "$work/ran" > "$document"
chmod 755 "$document"

windows() { xdotool search --onlyvisible --name "^Quillrun\$" 2>/dev/null || true; }
window_count() { windows | grep -c . || true; }
box_shown() { [ "$(window_count)" -ge 2 ]; }
box_gone() { [ "$(window_count)" -eq 1 ]; }
# Types `path` into the path field, which has the focus at start, and presses Enter, which clicks the default
# button: run.
run_path() { # path
    focus "$win"
    xdotool key ctrl+a BackSpace
    xdotool type --delay 5 "$1"
    xdotool key Return
}

cd "$work/start"
start_main
wait_for 20 box_gone || fail "the main window did not appear alone"
sleep 0.3

run_path "$document"
wait_for 10 test -f "$OPENED_OUT" || fail "the document with the execute bit did not reach the desktop's opener"
[ "$(cat "$OPENED_OUT")" = "file://$document" ] || fail "the opener was handed: $(cat "$OPENED_OUT")"
! box_shown || fail "a message box came up for a start that was made"
[ ! -e "$work/ran" ] || fail "the document was run as a script"

rm -f "$OPENED_OUT"
run_path "$work/missing/app"
wait_for 10 box_shown || fail "no message box for a start that failed"
import -window root "$shots/start-failed.png"
[ ! -e "$OPENED_OUT" ] || fail "a missing file went to the desktop's opener"
xdotool key Return
wait_for 10 box_gone || fail "the message box did not close"
! ended "$main_pid" || fail "the program ended after the failed start"

end_by_escape
