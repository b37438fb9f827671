#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The quick window as a user reaches it on X11 with a window manager: a second start by `--find rec` hands the text
# to the running copy, whose quick window "Quillrun 찾기" shows with the focus, and Enter starts the entry found,
# with its parameters in its folder; then a first start by `--find` loads the list, keeps the main window out of
# sight and shows the quick window the same way, and Ctrl+Enter brings the main window back.
# Usage: quick_window_e2e.sh QUILLRUN RECORD_ARGS SCREENSHOT_DIR
set -euo pipefail
export LC_ALL=C.UTF-8
quillrun=$(realpath "$1") record_args=$(realpath "$2") shots=$3
. "$(dirname "$0")/preamble.sh"

mkdir -p "$shots" "$work/tools" "$work/rec folder" "$work/first" "$work/again"
recorder="$work/tools/recorder"
put_recorder "$recorder"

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
write_record "$work/first" "$list"
write_record "$work/again" "$list"

openbox --sm-disable >/dev/null 2>&1 &
track $!
wait_for 10 bash -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' || fail "the window manager did not start"

quick_title="Quillrun 찾기"
shown() { [ -n "$(visible_window "$1")" ]; }
quick_is_active() {
    local quick
    quick=$(visible_window "$quick_title")
    [ -n "$quick" ] && [ "$(xdotool getactivewindow 2>/dev/null)" = "$quick" ]
}
expected="cwd=$work/rec folder
extra-fds=0
arg=[one]
arg=[two three]
arg=[\$HOME]"

# A running copy with its main window, then a second start that asks it for the quick window.
cd "$work/first"
"$quillrun" &
first=$!
track "$first"
wait_for 20 shown Quillrun || fail "the main window did not appear"
! shown "$quick_title" || fail "the quick window showed at a plain start"
timeout 10 "$quillrun" --find rec || fail "the second start by --find did not end by itself (status $?)"
wait_for 10 quick_is_active || fail "the quick window did not show with the focus"
kill -0 "$first" || fail "the running copy ended"
import -window root "$shots/second-start.png"
xdotool key Return
check_recorder "second start"
wait_for 10 eval '! shown "$quick_title"' || fail "the quick window stayed after Enter"

# Again by --find without a text: the user types it, Escape hides without starting anything.
timeout 10 "$quillrun" --find || fail "the second start by --find without a text failed"
wait_for 10 quick_is_active || fail "the quick window did not come back"
xdotool type --delay 20 "zzz"
xdotool key Escape
wait_for 10 eval '! shown "$quick_title"' || fail "Escape did not hide the quick window"
[ ! -e "$RECORD_ARGS_OUT" ] || fail "Escape started something"
kill "$first"
wait "$first" 2>/dev/null || true

# A first start by --find: the list loads as at any start, the main window stays out of sight.
cd "$work/again"
"$quillrun" --find reco &
track $!
wait_for 20 quick_is_active || fail "a first start by --find showed no quick window with the focus"
sleep 0.5
! shown Quillrun || fail "a first start by --find showed the main window"
xdotool type --delay 20 "r"
import -window root "$shots/first-start.png"
xdotool key Return
check_recorder "first start"

# Ctrl+Enter brings the main window out of hiding instead of starting anything.
timeout 10 "$quillrun" --find Term || fail "a second start by --find failed"
wait_for 10 quick_is_active || fail "the quick window did not show again"
xdotool key ctrl+Return
wait_for 10 shown Quillrun || fail "Ctrl+Enter did not bring back the main window"
! shown "$quick_title" || fail "the quick window stayed after Ctrl+Enter"
import -window root "$shots/ctrl-enter.png"
[ ! -e "$RECORD_ARGS_OUT" ] || fail "Ctrl+Enter started something"
echo "quick window: OK"
