#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The quick window's key natively on Wayland, through the real desktop portal service (xdg-desktop-portal) with the
# small fake GlobalShortcuts backend of the Qt tests, on a session bus of its own, under a headless sway with waybar
# as the tray host.
# 1. The desktop accepts the key: the program waits in the tray, the desktop reports the key pressed (Activated for
#    the program's session), the quick window "Quillrun 찾기" shows with the focus, "rec" and Enter typed with wtype
#    start the recorder entry with its parameters in its folder.
# 2. The user declines the key: the program keeps running, logs one line, tells it in one balloon, shows no box,
#    and `Quillrun --find` still brings up the quick window, through which the recorder starts.
# sway refuses to run as root: run as root, everything runs as an unprivileged user.
# Ends with 77 (skipped) only when sway cannot start at all.
# Usage: hotkey_portal_e2e.sh QUILLRUN RECORD_ARGS SCREENSHOT_DIR
here=$(cd "$(dirname "$0")" && pwd)
export QUILLRUN_E2E_NO_DISPLAY=1

if [ "${1:-}" != --inside ]; then
    quillrun=$(realpath "$1") record_args=$(realpath "$2") shots=$3
    . "$here/preamble.sh"
    command -v sway >/dev/null || { echo "SKIP: sway is not installed (scripts/setup.sh)"; exit 77; }
    for tool in swaymsg waybar busctl wtype grim jq dbus-run-session; do
        command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/setup.sh)"
    done
    mkdir -p "$shots"
    rm -f "$shots/"*.png
    # The program under its own name, and the recorder, in a folder the user can read wherever the build lies.
    mkdir -p "$work/bin" "$work/shots"
    cp "$quillrun" "$work/bin/Quillrun"
    cp "$(dirname "$quillrun")/quillrun-qt.so" "$work/bin/"
    cp "$record_args" "$work/bin/recorder"
    as_unprivileged "$work/shots"
    status=0
    "${run_as[@]}" env -i PATH=/usr/bin:/bin LANG=C.UTF-8 QUILLRUN_TEST_TRACE="${QUILLRUN_E2E_TRACE:-}" \
        bash "$here/../qt/portal/run_with_portal.sh" shortcuts \
        bash "$0" --inside "$work/bin" "$work/shots" || status=$?
    cp "$work/shots/"*.png "$shots/" 2>/dev/null || true
    exit "$status"
fi

bin=$2 shots=$3
export QUILLRUN_E2E_TRACE="${QUILLRUN_TEST_TRACE:-}"
. "$here/preamble.sh"
quillrun=$bin/Quillrun recorder=$bin/recorder
export RECORD_ARGS_OUT="$work/out.txt" QT_QPA_PLATFORM=wayland

# The copies' output and logs, which a failure tells the end of.
failure_details() {
    local log
    for log in "$work"/*/program.out "$work"/*/Log/*; do
        if [ -f "$log" ]; then echo "--- $log" && tail -20 "$log"; fi
    done
}

start_sway
start_waybar

# A keyboard that stays plugged in, as a user's does: the headless seat has none of its own, and without one the
# seat's keyboard would come and go with each wtype below, taking the focus with it.
keyboards() { swaymsg -t get_inputs | jq '[.[] | select(.type == "keyboard")] | length'; }
wtype -s 3600000 &
track $!
wait_for 10 eval '[ "$(keyboards)" -ge 1 ]' || fail "the held keyboard did not come"

# The fake desktop's control.
control() { # method, signature, arguments...
    busctl --user -- call org.freedesktop.impl.portal.desktop.quillrunfake /org/quillrun/test \
        org.quillrun.test.FakeShortcuts "$@"
}
key_bound() { control LastBinding | grep -q '^sss "find" '; }

# The program's windows in sway's tree: "<focused> <visible> <name>" a line.
windows() { # pid
    swaymsg -t get_tree | jq -r --argjson pid "$1" \
        '.. | objects | select(.pid? == $pid and .name? != null) | "\(.focused) \(.visible) \(.name)"'
}
window_count_is() { [ "$(windows "$1" | wc -l)" -eq "$2" ]; }
quick_title="Quillrun 찾기"
quick_is_focused() { [ "$(windows "$1")" = "true true $quick_title" ]; }
running() { kill -0 "$1" 2>/dev/null; }

# A list with the recorder among other entries, named by the record in CFG/ of each working folder.
mkdir -p "$work/rec folder"
list="$work/list.xml"
cat >"$list" <<XML
<?xml version="1.0" encoding="utf-8"?>
<ShortCutList>
	<ShortCut Path = "/bin/false" Folder = "" Name = "Editor" Parameter = ""/>
	<ShortCut Path = "$recorder" Folder = "$work/rec folder/" Name = "recorder" Parameter = "one 'two three' \$HOME"/>
	<ShortCut Path = "/bin/false" Folder = "" Name = "Terminal" Parameter = ""/>
	<ShortCut Path = "/bin/false" Folder = "" Name = "크롬" Parameter = ""/>
</ShortCutList>
XML
expected="cwd=$work/rec folder
extra-fds=0
arg=[one]
arg=[two three]
arg=[\$HOME]"

# Starts a copy in a folder of its own and sends its main window to the tray; sets $program.
start_in_tray() { # folder
    write_record "$1" "$list"
    cd "$1"
    "$quillrun" >"$1/program.out" 2>&1 &
    program=$!
    track "$program"
    wait_for 20 window_count_is "$program" 1 || fail "the main window did not appear"
    [ "$(windows "$program")" = "true true Quillrun" ] ||
        fail "the main window is not alone: $(windows "$program")"
    swaymsg -q "[pid=$program] kill"
    wait_for 10 window_count_is "$program" 0 || fail "closing did not hide the main window"
    wait_for 10 item_count_is 1 || fail "closing did not leave one item in the tray"
}
log_of() { cat "$1"/Log/*.err 2>/dev/null || true; }

# 1. The desktop accepts: its Activated for the program's session brings up the quick window.
control SetAnswer s accept
start_in_tray "$work/accepts"
wait_for 10 key_bound || fail "the program bound no key through the portal: $(control LastBinding)"
control LastBinding | grep -q '"CTRL+ALT+space"$' ||
    fail "the key was not offered as the preferred trigger: $(control LastBinding)"
window_count_is "$program" 0 || fail "a window showed before the key was pressed: $(windows "$program")"
[ "$(control Activate s find)" = "u 1" ] || fail "the desktop had not one session open"
wait_for 10 quick_is_focused "$program" ||
    fail "Activated did not bring up the focused quick window: $(windows "$program")"
grim "$shots/accepts-summoned.png"
wtype rec
wtype -k Return
check_recorder "the key accepted"
wait_for 10 window_count_is "$program" 0 || fail "the quick window stayed after Enter"
running "$program" || fail "the program ended"
[ -z "$(log_of "$work/accepts")" ] || fail "the program logged: $(log_of "$work/accepts")"
kill "$program"
wait "$program" 2>/dev/null || true
wait_for 10 item_count_is 0 || fail "the first copy left its item in the tray"

# 2. The user declines: one log line, one balloon, no box, the program keeps running and --find still works.
control SetAnswer s decline
# With a tray host, the report is a balloon: on this desktop a call to the notification service, watched here.
notifications="$work/notifications.txt"
dbus-monitor --session "interface='org.freedesktop.Notifications'" >"$notifications" 2>&1 &
track $!
wait_for 5 grep -q NameAcquired "$notifications" || fail "the notification watch did not start"
balloons() { grep -c 'member=Notify$' "$notifications" || true; }
start_in_tray "$work/declines"
wait_for 10 eval 'log_of "$work/declines" | grep -q "Hotkey Not Bound. Ctrl+Alt+Space: Declined"' ||
    fail "the declined key was not logged: $(log_of "$work/declines")"
[ "$(log_of "$work/declines" | grep -c "Hotkey Not Bound")" -eq 1 ] ||
    fail "the declined key was logged more than once"
wait_for 10 eval '[ "$(balloons)" -ge 1 ]' || fail "no balloon told of the declined key"
grep -A5 'member=Notify$' "$notifications" | grep -q '^ *string ".*Ctrl+Alt+Space' ||
    fail "the balloon does not name the key: $(cat "$notifications")"
running "$program" || fail "the program ended after its key was declined"
window_count_is "$program" 0 || fail "a window or box showed after the key was declined: $(windows "$program")"
grim "$shots/declines-reported.png"
timeout 10 "$quillrun" --find || fail "the second start by --find did not end by itself (status $?)"
wait_for 10 quick_is_focused "$program" ||
    fail "--find did not bring up the focused quick window: $(windows "$program")"
grim "$shots/declines-find.png"
wtype rec
wtype -k Return
check_recorder "the key declined"
running "$program" || fail "the program ended"
[ "$(log_of "$work/declines" | grep -c "Hotkey Not Bound")" -eq 1 ] || fail "the declined key was reported again"
[ "$(balloons)" -eq 1 ] || fail "the declined key was told in $(balloons) balloons"
echo "PASS"
