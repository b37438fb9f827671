#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Drives the real program on a virtual display from the keyboard alone: types a path, parameters and a name, adds and
# runs the entry, checks what the started program received, then checks that a second start hands over and ends, and
# that Escape asks before the unsaved entry is lost. What each key did is read through the accessibility bus
# (atspi_dialog.py), so the next key waits on what the window shows.
# Usage: launch_e2e.sh QUILLRUN RECORD_ARGS SCREENSHOT_DIR
set -euo pipefail
quillrun=$(realpath "$1") record_args=$(realpath "$2") shots=$3
here=$(cd "$(dirname "$0")" && pwd)
export QUILLRUN_E2E_ACCESSIBILITY=1
. "$here/preamble.sh"

mkdir -p "$shots" "$work/my tools" "$work/start"
program="$work/my tools/record args"
put_recorder "$program"

drive() { timeout 60 /usr/bin/python3 "$here/atspi_dialog.py" "$first" "$@"; }
window_of() { xdotool search --onlyvisible --name "^Quillrun\$" 2>/dev/null | head -1; }

cd "$work/start"
"$quillrun" &
first=$!
track "$first"
wait_for 20 window_of >/dev/null || fail "the main window did not appear"
win=$(window_of)
focus "$win"
drive focused main path || fail "the path field does not have the focus at start"

# The path field has the focus at start; Tab leads to the parameter field, then on in template order to the
# name field (find file, run, save, load, list, add, remove, name).
parameters=$'plain "two words" \'single  quoted\' "say \\"hi\\"" $(id) `id` ;semi'
xdotool type --delay 5 "$program"
xdotool key Tab
xdotool type --delay 5 "$parameters"
xdotool key Tab Tab Tab Tab Tab Tab Tab Tab
drive focused main name || fail "eight Tabs from the parameter field did not reach the name field"
xdotool type --delay 5 "recorder"
xdotool key alt+a
drive await 10 recorder >/dev/null || fail "Alt+A did not add the entry"
# Select the new entry in the list (Shift+Tab from the name field: remove, add, list) and run it with Enter,
# which clicks the default button.
xdotool key shift+Tab shift+Tab shift+Tab
drive focused main list || fail "three Shift+Tabs from the name field did not reach the list"
xdotool key space
drive shows name recorder || fail "Space in the list did not select the entry"
import -window root "$shots/selected.png"
xdotool key Return

wait_for 10 test -f "$RECORD_ARGS_OUT" || fail "the program was not started"
expected="cwd=$work/my tools
extra-fds=0
arg=[plain]
arg=[two words]
arg=[single  quoted]
arg=[say \"hi\"]
arg=[\$(id)]
arg=[\`id\`]
arg=[;semi]"
actual=$(cat "$RECORD_ARGS_OUT")
[ "$actual" = "$expected" ] || fail "the started program received:
$actual
expected:
$expected"

[ -z "$(ps -o stat= --ppid "$first" | grep Z)" ] || fail "the started program was left a zombie"

# A second start finds the first, hands over and ends at once; the first goes on.
timeout 10 "$quillrun" || fail "the second start did not end by itself (status $?)"
! ended "$first" || fail "the first copy ended"
[ -n "$(window_of)" ] || fail "the first copy's window is gone"

# Escape with an entry that no list file holds asks first, in a box of the same title: its Escape stays, its No
# ends the program.
question_of() { xdotool search --onlyvisible --name "^Quillrun\$" 2>/dev/null | grep -vx "$win" | head -1; }
escape_asks() {
    focus "$win"
    xdotool key Escape
    wait_for 10 question_of >/dev/null || fail "Escape with an unsaved entry did not ask"
    question=$(question_of)
    focus "$question"
    drive focused question question.button || fail "no button of the question has the focus"
}
win=$(window_of)
escape_asks
import -window root "$shots/question.png"
xdotool key Escape
wait_for 10 test -z "$(question_of)" || fail "Escape did not close the question"
# Still there, the list as it was.
[ "$(drive names)" = recorder ] || fail "staying changed the list"
! ended "$first" || fail "staying ended the program"
escape_asks
xdotool key n
wait_for 10 ended "$first" || fail "No in the question did not end the program"
[ ! -e "$work/start/CFG" ] || fail "ending without saving wrote a record"
