#!/usr/bin/env bash
# Drives the real program on a virtual display: types a path, parameters and a name, adds and runs the entry,
# checks what the started program received, then checks that a second start hands over and ends, and that Escape
# asks before the unsaved entry is lost.
# Usage: launch_e2e.sh QUILLRUN RECORD_ARGS SCREENSHOT_DIR
set -euo pipefail
quillrun=$1 record_args=$2 shots=$3

if [ -z "${QUILLRUN_E2E_DISPLAY:-}" ]; then
    export QUILLRUN_E2E_DISPLAY=1
    exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$@"
fi

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$shots" "$work/my tools" "$work/start"
mkdir -m 700 "$work/run"
export XDG_RUNTIME_DIR="$work/run"
export RECORD_ARGS_OUT="$work/out.txt"
program="$work/my tools/record args"
cp "$record_args" "$program"

fail() { echo "FAIL: $*" >&2; import -window root "$shots/failure.png" 2>/dev/null || true; exit 1; }
wait_for() { # seconds, command...
    local limit=$1; shift
    for ((i = 0; i < limit * 20; i++)); do "$@" && return 0; sleep 0.05; done
    return 1
}
ended() { ! ps -o stat= -p "$first" | grep -qv Z; } # gone, or a zombie waiting for this script
window_of() { xdotool search --onlyvisible --name "^Quillrun\$" 2>/dev/null | head -1; }

cd "$work/start"
"$quillrun" & first=$!
pids+=("$first")
wait_for 20 window_of >/dev/null || fail "the main window did not appear"
win=$(window_of)
xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus --sync "$win"
sleep 0.3

# The path field has the focus at start; Tab leads to the parameter field, then on in template order to the
# name field (find file, run, save, load, list, add, remove, name).
parameters=$'plain "two words" \'single  quoted\' "say \\"hi\\"" $(id) `id` ;semi'
xdotool type --delay 5 "$program"
xdotool key Tab
xdotool type --delay 5 "$parameters"
xdotool key Tab Tab Tab Tab Tab Tab Tab Tab
xdotool type --delay 5 "recorder"
xdotool key alt+a
sleep 0.3
# Select the new entry in the list (Shift+Tab from the name field: remove, add, list) and run it with Enter,
# which clicks the default button.
xdotool key shift+Tab shift+Tab shift+Tab space
sleep 0.3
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
! ended || fail "the first copy ended"
[ -n "$(window_of)" ] || fail "the first copy's window is gone"

# Escape with an entry that no list file holds asks first, in a box of the same title: its Escape stays, its No
# ends the program.
question_of() { xdotool search --onlyvisible --name "^Quillrun\$" 2>/dev/null | grep -vx "$win" | head -1; }
escape_asks() {
    xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus --sync "$win"
    xdotool key Escape
    wait_for 10 question_of >/dev/null || fail "Escape with an unsaved entry did not ask"
    question=$(question_of)
    xdotool windowactivate --sync "$question" 2>/dev/null || xdotool windowfocus --sync "$question"
    sleep 0.3
}
win=$(window_of)
escape_asks
import -window root "$shots/question.png"
xdotool key Escape
wait_for 10 test -z "$(question_of)" || fail "Escape did not close the question"
sleep 0.5
! ended || fail "staying ended the program"
escape_asks
xdotool key n
wait_for 10 ended || fail "No in the question did not end the program"
[ ! -e "$work/start/CFG" ] || fail "ending without saving wrote a record"
