#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The quick window's key on X11, driven as a user would under a window manager (openbox) with a tray host (trayer).
# First run: the program waits in the tray, Num Lock is turned on, Ctrl+Alt+Space brings the window up.
# Second run: another client holds the key first; the program says so in a balloon over its tray icon and in its
# log, shows no box, and keeps running.
# Usage: hotkey_x11_e2e.sh QUILLRUN SEND_DELETE_WINDOW HOLD_KEY SCREENSHOT_DIR
quillrun=$1 send_delete_window=$2 hold_key=$3 shots=$4

# The window the key brings up.
summoned_window="Quillrun 찾기"
# The program's own window and the name its tray icon bears.
main_window="Quillrun"

. "$(dirname "$0")/preamble.sh"
unset WAYLAND_DISPLAY # an X server of its own, not XWayland
mkdir -p "$shots"
rm -f "$shots/"*.png

shown() { [ -n "$(visible_window "$1")" ]; }
not_shown() { [ -z "$(visible_window "$1")" ]; }
running() { ps -o stat= -p "$1" | grep -qv Z; }
num_lock_is() { xset q | grep -q "Num Lock: *$1"; }
# A balloon: a mapped window of the program's that is neither its main window nor its icon.
balloon_window() {
    comm -23 <(xdotool search --onlyvisible --class "^Quillrun\$" 2>/dev/null | sort) \
        <( (xdotool search --name "^$main_window\$" 2>/dev/null; tray_icons) | sort) | head -1
}
balloon_shown() { [ -n "$(balloon_window)" ]; }

openbox --sm-disable >"$work/openbox.out" 2>&1 &
track $!
wait_for 10 bash -c "xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'" || fail "openbox did not start"
start_tray

# Starts a copy in a folder of its own and sends its window to the tray; sets $program.
start_in_tray() { # folder
    mkdir -p "$1"
    cd "$1"
    "$quillrun" &
    program=$!
    track "$program"
    wait_for 20 shown "$main_window" || fail "the main window did not appear"
    "$send_delete_window" "$(visible_window "$main_window")" || fail "the window did not take the close request"
    wait_for 10 not_shown "$main_window" || fail "closing did not hide the window"
    wait_for 10 icon_count_is 1 || fail "closing did not leave one icon in the tray"
}

# 1. The key brings the window up with Num Lock on. A settings file that is a symbolic link is not followed.
mkdir -p "$work/first/CFG"
printf '[Hotkey]\nFind=Ctrl+Alt+K\n' >"$work/elsewhere.ini"
ln -s "$work/elsewhere.ini" "$work/first/CFG/Quillrun.ini"
start_in_tray "$work/first"
num_lock_is on || xdotool key Num_Lock
wait_for 5 num_lock_is on || fail "Num Lock did not turn on"
xdotool key ctrl+alt+space
wait_for 10 shown "$summoned_window" || fail "Ctrl+Alt+Space with Num Lock on did not bring up the window"
import -window root "$shots/summoned.png"
running "$program" || fail "the program ended"
log="$work/first/Log/$(basename "$quillrun")_$(date +%Y%m%d).err"
! grep -q "Hotkey" "$log" 2>/dev/null || fail "a key that was had was reported: $(cat "$log")"
grep -q "Settings Ignored. ./CFG/Quillrun.ini: a symbolic link" "$log" ||
    fail "the linked settings file was not logged: $(cat "$log" 2>/dev/null)"
xdotool key Num_Lock
kill "$program"
wait "$program" 2>/dev/null || true
wait_for 10 icon_count_is 0 || true

# 2. Another client holds the key: one balloon, one log line, no box, the program keeps running.
"$hold_key" >"$work/holder.out" &
track $!
wait_for 10 grep -q ready "$work/holder.out" || fail "the other client could not take the key"
start_in_tray "$work/second"
log="$work/second/Log/$(basename "$quillrun")_$(date +%Y%m%d).err"
wait_for 10 grep -q "Hotkey Not Bound. Ctrl+Alt+Space: Taken" "$log" ||
    fail "the taken key was not logged: $(cat "$log" 2>/dev/null)"
[ "$(grep -c "Hotkey Not Bound" "$log")" -eq 1 ] || fail "the taken key was logged more than once"
wait_for 10 balloon_shown || fail "no balloon over the tray icon told of the taken key"
import -window root "$shots/taken-balloon.png"
not_shown "$main_window" || fail "a window or box with the program's name is up"
xdotool key ctrl+alt+space
running "$program" || fail "the program ended after its key was refused"
icon_count_is 1 || fail "the icon left the tray"
kill "$program"
wait "$program" 2>/dev/null || true
wait_for 10 icon_count_is 0 || true

# 3. The settings' own key, while the other client still holds the default one.
mkdir -p "$work/third/CFG"
printf '; the quick window\n[Hotkey]\nFind = ctrl+shift+F5\n' >"$work/third/CFG/Quillrun.ini"
start_in_tray "$work/third"
xdotool key ctrl+shift+F5
wait_for 10 shown "$summoned_window" || fail "the key of the settings file did not bring up the window"
[ ! -s "$work/third/Log/$(basename "$quillrun")_$(date +%Y%m%d).err" ] ||
    fail "the settings' key logged: $(cat "$work/third/Log/"*.err)"
