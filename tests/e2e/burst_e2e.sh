#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# One copy per user under a burst of starts, on a virtual display with a tray host and no window manager.
# Twenty starts at the same moment leave exactly one running copy with one window, round after round; the others
# hand over to it and end with status 0. A later start hands over with no display at all, and the window it brings
# back from the tray has the keyboard focus. A copy killed with SIGKILL is followed at once by a new first copy.
# Usage: burst_e2e.sh QUILLRUN SEND_DELETE_WINDOW SCREENSHOT_DIR
set -euo pipefail
quillrun=$(realpath "$1") send_delete_window=$(realpath "$2") shots=$3
starts=20 rounds=3
. "$(dirname "$0")/preamble.sh"

mkdir -p "$shots" "$work/start"
rm -f "$shots/"*.png

# The copies' standard error, which a failure tells the end of.
failure_details() { [ ! -s "$work/stderr" ] || tail -n 20 "$work/stderr"; }
# The copies of this round that run (zombies waiting for this script do not).
running() { { ps -o pid=,stat= -p "$(IFS=,; echo "${round[*]}")" 2>/dev/null || true; } | awk '$2 !~ /^Z/ { print $1 }'; }
running_is() { [ "$(running | wc -l)" -eq "$1" ]; }
windows() { xdotool search --onlyvisible --name "^Quillrun\$" 2>/dev/null; }
windows_are() { [ "$(windows | wc -l)" -eq "$1" ]; }
window_of() { xdotool search --onlyvisible --pid "$1" --name "^Quillrun\$" 2>/dev/null | head -1; }
shown_by() { [ -n "$(window_of "$1")" ]; }
focused_is() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }
stop() { # pid
    kill "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}

start_tray

# The starts wait at a gate for one line each; the lines go in at once, once every start waits.
gate="$work/gate"
mkfifo "$gate"
exec 3<>"$gate"
cd "$work/start"

for ((r = 1; r <= rounds; r++)); do
    round=()
    for ((i = 0; i < starts; i++)); do
        (
            exec 3>&-
            read -r _ <"$gate"
            exec "$quillrun"
        ) 2>>"$work/stderr" &
        round+=("$!")
    done
    track "${round[@]}"
    sleep 1
    printf '%*s' "$starts" '' | tr ' ' '\n' >&3

    wait_for 40 running_is 1 || fail "round $r: $(running | wc -l) copies still run"
    wait_for 10 windows_are 1 || fail "round $r: $(windows | wc -l) windows are shown"
    # Settled: nothing more starts, nothing more shows.
    sleep 1
    running_is 1 || fail "round $r: $(running | wc -l) copies run after a second"
    windows_are 1 || fail "round $r: $(windows | wc -l) windows are shown after a second"
    first=$(running)
    [ "$(window_of "$first")" = "$(windows)" ] || fail "round $r: the shown window is not the running copy's"
    for pid in "${round[@]}"; do
        [ "$pid" = "$first" ] && continue
        status=0
        wait "$pid" || status=$?
        [ "$status" -eq 0 ] || fail "round $r: a start that handed over ended with status $status"
    done
    import -window root "$shots/round-$r.png"
    stop "$first"
    wait_for 10 windows_are 0 || fail "round $r: the window stayed after its copy ended"
done
exec 3>&-

# A copy in the tray, the keyboard focus elsewhere; a start without a display hands over to it: the hand-over needs
# none of the window system. The window comes back with the focus.
"$quillrun" 2>>"$work/stderr" &
first=$!
track "$first"
wait_for 20 shown_by "$first" || fail "the main window did not appear"
win=$(window_of "$first")
"$send_delete_window" "$win" || fail "the window did not take the close request"
wait_for 10 windows_are 0 || fail "closing did not hide the window in the tray"
xdotool windowfocus --sync "$panel"
! focused_is "$win" || fail "the hidden window kept the focus"
timeout 10 env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$quillrun" ||
    fail "a start without a display did not hand over (status $?)"
! ended "$first" || fail "the first copy ended"
wait_for 10 shown_by "$first" || fail "a later start did not bring the window back"
wait_for 10 focused_is "$win" || fail "the window came back without the focus (focus on $(xdotool getwindowfocus))"
import -window root "$shots/restored.png"

# Killed with SIGKILL, and started again at once: the next start is a first copy with a window of its own.
kill -9 "$first"
"$quillrun" 2>>"$work/stderr" &
next=$!
track "$next"
wait_for 10 shown_by "$next" || fail "the start after a SIGKILL showed no window"
wait "$first" 2>/dev/null || true
round=("$next")
running_is 1 || fail "the start after a SIGKILL did not stay"
wait_for 10 windows_are 1 || fail "$(windows | wc -l) windows are shown after the SIGKILL and a start"
import -window root "$shots/after-kill.png"
stop "$next"
