#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Drives the native Windows program (Quillrun.exe) under Wine on a virtual display with a tray host (trayer):
#  - the main dialog shows with its Korean texts, found as class "#32770" with the title "Quillrun" (screenshot kept);
#  - the system menu's start at sign-in writes the Run value that starts the program hidden, and removes it;
#  - the caption's minimise box hides the window behind one notification-area icon; a second start finds the running
#    copy, brings it back and ends by itself; so does a second start while the window is shown;
#  - a double click on the icon restores the window and takes the icon away; the close box hides it like the
#    minimise box;
#  - an entry typed, added and run starts a test program of ours, which records its arguments and working folder;
#  - a later start with `--find rec` shows the running copy's quick window with that text, and Enter there starts the
#    entry the same way; Ctrl+Alt+Space, typed by another program, shows the quick window; Escape hides it; opened by
#    the key again, the letters and Enter typed there start the entry;
#  - Enter in the quick window on an entry whose program is missing shows the failure box the main dialog's run
#    button shows; Ctrl+Enter there shows the main dialog, back from the notification area, with the entry selected;
#  - the icon's popup menu "&Exit", with the entries in no list file, asks first: Cancel stays, No ends the program
#    and leaves no icon;
#  - a first start with `--find abc`, as the first program of a new Wine session and again while another program
#    holds Ctrl+Alt+Space, keeps the dialog in the notification area and opens the quick window with abc, which
#    still has the keyboard a moment after the icon (and the balloon that tells of the taken key) showed; the taken
#    key is also logged once.
# Wine runs in a private prefix made for this run, with the ko_KR.UTF-8 locale (code page 949), window decorations
# drawn by Wine (a bare Xvfb has no window manager), the crash debugger off, and every wine call under a time-out.
#
# Usage: win_e2e.sh BUILD_DIR [SCREENSHOT_DIR]
#   BUILD_DIR: the mingw-w64 build (platform/win32/Quillrun.exe, tests/e2e/win32/quillrun_win_{record_args,probe}.exe,
#              tests/win32/quillrun_win32_hotkey_helper.exe)
#   SCREENSHOT_DIR: where the screenshots go (default BUILD_DIR/tests/e2e/win32/screenshots)
# Environment: QUILLRUN_WINE, the wine64 program (default: wine64 on PATH, else /usr/lib/wine/wine64).
# Exit status 0 when every check passed; on a failure, the message and a screenshot (failure.png).
set -euo pipefail
build=$(cd "$1" && pwd)
shots=${2:-$build/tests/e2e/win32/screenshots}

here=$(cd "$(dirname "$0")" && pwd)
. "$here/preamble.sh"
. "$here/win_prefix.sh"

quillrun_exe=$build/platform/win32/Quillrun.exe
record_exe=$build/tests/e2e/win32/quillrun_win_record_args.exe
probe_exe=$build/tests/e2e/win32/quillrun_win_probe.exe
hotkey_helper=$build/tests/win32/quillrun_win32_hotkey_helper.exe
for file in "$quillrun_exe" "$record_exe" "$probe_exe" "$hotkey_helper"; do
    [ -e "$file" ] || fail "missing $file"
done
mkdir -p "$shots" "$work/start" "$work/app" "$work/tools dir"
rm -f "$shots/"*.png

ended() { ! ps -o stat= -p "$first" | grep -qv Z; } # gone, or a zombie waiting for this script
click_icon() { # button, repeat
    local icon
    icon=$(tray_icons | head -1)
    [ -n "$icon" ] || fail "no icon to click"
    eval "$(xdotool getwindowgeometry --shell "$icon")"
    xdotool mousemove --sync $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
    xdotool click --repeat "$2" --delay 80 "$1"
}
minimise() { # the caption's box to click: minbox (default) or closebox
    local box left top right bottom
    # A click on the dialog's background first: an inactive window may take the first click for its activation.
    read -r left top right bottom < <(probe rect 0)
    click_at $((left + 4)) $((top + 4))
    box=$(probe "${1:-minbox}") || fail "no ${1:-minbox} in the caption"
    click_at $box
    wait_for 15 window_hidden || fail "the ${1:-minbox} did not hide the window"
    wait_for 15 icon_count_is 1 || fail "the ${1:-minbox} did not show one icon (found $(tray_icons | wc -l))"
    ! ended || fail "the ${1:-minbox} ended the program"
}
second_start() {
    local status=0
    (cd "$work/start" && w 60 "$work/app/Quillrun.exe") || status=$?
    [ "$status" -eq 0 ] || fail "the second start did not end by itself (status $status)"
    ! ended || fail "the first copy ended"
}

started=$SECONDS
start_tray

make_prefix
echo "prefix ready after $((SECONDS - started)) s"

cp "$quillrun_exe" "$work/app/Quillrun.exe"
cp "$record_exe" "$work/tools dir/record_args.exe"
export RECORD_ARGS_OUT
RECORD_ARGS_OUT=$(winpath "$work/record.txt")

# --- The dialog and its texts.
cd "$work/start"
w 300 "$work/app/Quillrun.exe" &
first=$!
track "$first"
wait_for 60 window_visible || fail "the main window did not appear"
probe window >"$work/window.txt"
expected_lines=(
    "class #32770"
    "caption Quillrun"
    "control 1005 프로그램 경로"
    "control 1006 파라미터"
    "control 1002 파일 찾기 (&F)"
    "control 1003 폴더 찾기 (&D)"
    "control 1007 바로가기 실행 (&E)"
    "control 1008 설정 저장 (&S)"
    "control 1009 설정 불러오기 (&L)"
    "control 1011 추가 (&A)"
    "control 1013 제거 (&D)"
    "control 1022 수정 (&M)"
    "control 1014 바로가기 이름"
    "control 1017 바로가기 목록"
    "control -1 현재 로드 중인 CFG 파일 :"
)
for line in "${expected_lines[@]}"; do
    grep -qxF "$line" "$work/window.txt" || fail "the dialog lacks \"$line\"; it has: $(cat "$work/window.txt")"
done
x_window=$(xdotool search --onlyvisible --name '^Quillrun$' | head -1)
[ -n "$x_window" ] || fail "no X window titled Quillrun"
sleep 1 # the first paint
import -window "$x_window" -frame "$shots/main-dialog.png" || fail "no screenshot of the dialog"
icon_count_is 0 || fail "an icon showed before the window was minimised"

# --- The system menu's about item (command 16) shows the about box; its OK button closes it.
about_shown() { probe --about window >"$work/about.txt" 2>/dev/null; }
about_gone() { ! probe --about window >/dev/null 2>&1; }
probe syscommand 16 || fail "the system command could not be posted"
wait_for 15 about_shown || fail "the about item showed no about box"
for line in "caption Quillrun 정보" "control -1 Quillrun Version 0.7" "control 1 확인"; do
    grep -qxF "$line" "$work/about.txt" || fail "the about box lacks \"$line\"; it has: $(cat "$work/about.txt")"
done
read -r left top right bottom < <(probe --about rect 0)
import -window root -crop "$((right - left + 16))x$((bottom - top + 40))+$((left > 8 ? left - 8 : 0))+$((top > 32 ? top - 32 : 0))" \
    "$shots/about-box.png" || true
read -r left top right bottom < <(probe --about rect 1)
click_at $(((left + right) / 2)) $(((top + bottom) / 2))
wait_for 15 about_gone || fail "the about box's OK button did not close it"
window_visible || fail "the main window went with the about box"

# --- The system menu's start at sign-in (command 32) writes the Run value that starts this program hidden in the
# user's folder, and takes it away again.
run_value() {
    w 30 reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Run' /v Quillrun 2>/dev/null | tr -d '\r' |
        sed -n 's/^ *Quillrun *REG_SZ *//p'
}
run_value_is() { [ "$(run_value)" = "$1" ]; }
signed_in_value="\"$(winpath "$work/app/Quillrun.exe")\" --desktop --hidden"
run_value_is "" || fail "a Run value was there before the system menu's item was chosen: $(run_value)"
probe syscommand 32 || fail "the system command could not be posted"
wait_for 15 run_value_is "$signed_in_value" || fail "the start at sign-in wrote the Run value \"$(run_value)\""
probe syscommand 32 || fail "the system command could not be posted"
wait_for 15 run_value_is "" || fail "the start at sign-in turned off left the Run value \"$(run_value)\""

# --- A second start while the window is shown: it ends, the window stays, no icon.
second_start
wait_for 10 window_visible || fail "the window is not shown after a second start"
icon_count_is 0 || fail "a second start left an icon"

# --- Minimise into the tray; a second start brings the window back.
minimise
import -window "$panel" "$shots/tray-icon.png"
second_start
wait_for 15 window_visible || fail "a second start did not show the hidden window"
wait_for 15 icon_count_is 0 || fail "the icon stayed after a second start"

# --- Minimise again; a double click on the icon restores.
minimise
click_icon 1 2
wait_for 15 window_visible || fail "a double click on the icon did not show the window"
wait_for 15 icon_count_is 0 || fail "the icon stayed after the double click"

# --- The close box hides the window the same way; a double click restores it again.
minimise closebox
click_icon 1 2
wait_for 15 window_visible || fail "a double click on the icon did not show the window after closing"
wait_for 15 icon_count_is 0 || fail "the icon stayed after the double click"

# --- An entry typed, added and run. Leaving the path field makes its folder the working folder.
tool=$(winpath "$work/tools dir/record_args.exe")
click_control 1000
xdotool type --delay 30 "$tool"
click_control 1001
xdotool type --delay 30 'one "two words" 3'
click_control 1012
xdotool type --delay 30 "recorder"
click_control 1011
wait_for 10 list_is recorder || fail "Add did not put \"recorder\" into the list (it holds: $(probe list 1010))"
field_is 1012 "" && field_is 1000 "" || fail "the name and path fields were not cleared after Add"
read -r left top right bottom < <(probe rect 1010)
click_at $((left + 20)) $((top + 6)) # the first item
wait_for 10 field_is 1000 "$tool" || fail "selecting the entry did not show its path"
import -window "$x_window" -frame "$shots/entry-selected.png" || true
click_control 1007
wait_for 30 test -s "$work/record.txt" || fail "running the entry did not start the test program"
expected_record="cwd=$(winpath "$work/tools dir")
arg=[one]
arg=[two words]
arg=[3]"
actual_record=$(tr -d '\r' <"$work/record.txt")
[ "$actual_record" = "$expected_record" ] ||
    fail "the started program recorded:
$actual_record
instead of:
$expected_record"

# --- The quick window: a later start with --find hands its text to the running copy's quick window, where Enter
# starts the entry found as the run button does; the desktop-wide key (Ctrl+Alt+Space, typed by another program)
# shows the window too, and Escape hides it.
quick_visible() { [ "$(probe --quick window 2>/dev/null | awk '$1 == "visible" { print $2 }')" = "${1:-1}" ]; }
quick_hidden() { quick_visible 0; }
quick_field_is() { probe --quick window | grep -qxF "control 1 $1"; }
rm -f "$work/record.txt"
quick_hidden || fail "the quick window was not there, hidden, before it was asked for"
(cd "$work/start" && w 60 "$work/app/Quillrun.exe" --find rec) || fail "the start with --find did not end by itself"
! ended || fail "the first copy ended"
wait_for 15 quick_visible || fail "a start with --find did not show the running copy's quick window"
quick_field_is rec || fail "the quick window's field lacks the text of --find: $(probe --quick window)"
quick_window=$(xdotool search --onlyvisible --name '^Quillrun 찾기$' | head -1)
[ -z "$quick_window" ] || import -window "$quick_window" "$shots/quick-window.png" || true
probe --quick key 13 || fail "Enter could not be sent to the quick window"
wait_for 30 test -s "$work/record.txt" || fail "Enter in the quick window did not start the entry"
actual_record=$(tr -d '\r' <"$work/record.txt")
[ "$actual_record" = "$expected_record" ] || fail "started from the quick window, the program recorded:
$actual_record"
wait_for 15 quick_hidden || fail "the quick window stayed after it started the entry"
w 60 "$hotkey_helper" press || fail "the helper could not type Ctrl+Alt+Space"
wait_for 15 quick_visible || fail "Ctrl+Alt+Space did not show the quick window"
quick_field_is "" || fail "the key showed the quick window with an old text: $(probe --quick window)"
probe --quick key 27 || fail "Escape could not be sent to the quick window"
wait_for 15 quick_hidden || fail "Escape did not hide the quick window"

# --- Opened by the key, the quick window starts the entry typed for (the keys typed by another program).
rm -f "$work/record.txt"
w 60 "$hotkey_helper" press || fail "the helper could not type Ctrl+Alt+Space"
wait_for 15 quick_visible || fail "Ctrl+Alt+Space did not show the quick window again"
probe type rec || fail "the letters could not be typed"
wait_for 15 quick_field_is rec || fail "the letters typed did not reach the quick window: $(probe --quick window)"
probe press 13 || fail "Enter could not be typed"
wait_for 30 test -s "$work/record.txt" || fail "Enter in the quick window opened by the key did not start the entry"
actual_record=$(tr -d '\r' <"$work/record.txt")
[ "$actual_record" = "$expected_record" ] || fail "started from the quick window opened by the key, the program recorded:
$actual_record"
wait_for 15 quick_hidden || fail "the quick window opened by the key stayed after it started the entry"

# --- An entry whose program cannot start: Enter in the quick window shows the same failure box as the main dialog's
# run button.
box_shown() { probe box >/dev/null 2>&1; }
box_gone() { ! box_shown; }
close_box() {
    probe box-ok || fail "the failure box's OK could not be pressed"
    wait_for 15 box_gone || fail "OK did not close the failure box"
}
focus_on() { probe focus | grep -qxF "focus $1"; }
fill_control() { # id, text: what the field shows (the selected entry's) replaced by the text typed
    click_control "$1"
    wait_for 10 focus_on "$1" || fail "a click on field $1 did not give it the keyboard: $(probe focus)"
    xdotool key --delay 30 End shift+Home BackSpace
    xdotool type --delay 30 "$2"
    wait_for 10 field_is "$1" "$2" || fail "field $1 does not hold \"$2\" typed there: $(probe window)"
}
fill_control 1000 "$(winpath "$work/missing/gone.exe")"
fill_control 1001 ""
fill_control 1012 broken
click_control 1011
list_has() { probe list 1010 | grep -qxF "$1"; }
wait_for 10 list_has broken || fail "Add did not put \"broken\" into the list (it holds: $(probe list 1010))"
broken_row=$(($(probe list 1010 | grep -nxF broken | cut -d: -f1) - 1))
read -r left top right bottom < <(probe itemrect 1010 "$broken_row")
click_at $((left + 20)) $(((top + bottom) / 2))
wait_for 10 test "$(probe selected 1010)" = broken || fail "a click on \"broken\" did not select it"
click_control 1007
wait_for 30 box_shown || fail "running an entry whose program is missing from the main dialog showed no box"
dialog_failure=$(probe box)
[ -n "$dialog_failure" ] || fail "the main dialog's failure box says nothing"
close_box
(cd "$work/start" && w 60 "$work/app/Quillrun.exe" --find broken) || fail "the start with --find did not end by itself"
wait_for 15 quick_visible || fail "a start with --find broken did not show the quick window"
probe --quick key 13 || fail "Enter could not be sent to the quick window"
wait_for 30 box_shown || fail "Enter on an entry whose program is missing showed no box"
[ "$(probe box)" = "$dialog_failure" ] || fail "the quick window's failure box reads:
$(probe box)
where the main dialog's read:
$dialog_failure"
import -window root "$shots/quick-failure-box.png" || true
close_box
quick_hidden || fail "the quick window stayed after the failure box"
! ended || fail "the program ended after a failed start from the quick window"

# --- Ctrl+Enter shows the main dialog, back from the notification area, with the quick window's entry selected.
minimise
(cd "$work/start" && w 60 "$work/app/Quillrun.exe" --find rec) || fail "the start with --find did not end by itself"
wait_for 15 quick_visible || fail "a start with --find rec did not show the quick window"
probe press 17 13 || fail "Ctrl+Enter could not be typed"
wait_for 15 window_visible || fail "Ctrl+Enter did not show the main dialog"
wait_for 15 icon_count_is 0 || fail "the icon stayed after Ctrl+Enter showed the main dialog"
wait_for 10 test "$(probe selected 1010)" = recorder ||
    fail "Ctrl+Enter did not select the entry in the main dialog (selected: $(probe selected 1010))"
field_is 1000 "$tool" || fail "Ctrl+Enter selected the entry but did not show its path: $(probe window)"
quick_hidden || fail "the quick window stayed after Ctrl+Enter"

# --- The icon's menu: "&Exit", with the entry in no list file, asks first; Cancel stays, No ends the program and
# leaves no icon.
minimise
menu_window() {
    xdotool search --onlyvisible --classname '^quillrun\.exe$' 2>/dev/null | while read -r id; do
        name=$(xdotool getwindowname "$id" 2>/dev/null || true)
        [ "$name" = Quillrun ] || [ "$name" = "Default IME" ] || echo "$id"
    done | head -1
}
menu_shown() { [ -n "$(menu_window)" ]; }
exit_by_menu() { # screenshot name
    click_icon 3 1
    wait_for 10 menu_shown || fail "a right click on the icon opened no menu"
    [ -z "${1:-}" ] || import -window root "$shots/$1"
    local menu
    menu=$(menu_window)
    eval "$(xdotool getwindowgeometry --shell "$menu")"
    click_at $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
    wait_for 30 question_shown || fail "Exit with an entry in no list file did not ask"
}
exit_by_menu icon-menu.png
import -window root "$shots/question.png"
expected_question=$'바로가기 목록이 아직 파일로 저장되지 않았습니다.\n종료하기 전에 저장하시겠습니까?'
[ "$(probe question)" = "$expected_question" ] || fail "the question reads: $(probe question)"
probe answer 2 || fail "the question's Cancel could not be chosen"
wait_for 15 question_gone || fail "Cancel did not close the question"
sleep 1
! ended || fail "Cancel in the question ended the program"
icon_count_is 1 || fail "Cancel in the question took the icon away"
exit_by_menu
probe answer 7 || fail "the question's No could not be chosen"
wait_for 30 ended || fail "No in the question did not end the program"
wait_for 10 icon_count_is 0 || fail "an icon stayed after the program ended"
status=0
wait "$first" || status=$?
[ "$status" -eq 0 ] || fail "the program ended with status $status"

# --- First starts with --find: the main dialog stays in the notification area, the quick window opens with the text
# and says in one line that the list (not saved above) is empty, and it is still shown, with the keyboard, a moment
# after the notification area took the icon (and showed any balloon). The first is the first program of a new Wine
# session, whose notification area starts beside it; the second starts while another program holds Ctrl+Alt+Space,
# which is told in one balloon over the icon and one log line.
quick_opened_with() { probe --quick window 2>/dev/null | grep -qxF "control 1 $1"; }
first_start_with_find() { # then a command to wait for before the moment
    w 300 "$work/app/Quillrun.exe" --find abc &
    first=$!
    track "$first"
    wait_for 60 quick_opened_with abc || fail "a first start with --find did not open the quick window: $(probe --quick window)"
    probe --quick window | grep -qxF "control 3 목록에 바로가기가 없습니다." ||
        fail "the quick window does not say that the list is empty: $(probe --quick window)"
    wait_for 15 icon_count_is 1 || fail "a first start with --find put no icon in the notification area"
    window_hidden || fail "a first start with --find showed the main dialog"
    [ $# -eq 0 ] || "$@"
    sleep 1 # a moment after the icon came: the quick window must not have been taken from
    quick_visible || fail "the quick window of a first start with --find went away after it opened"
    quick_field_is abc || fail "the quick window of a first start lost its text: $(probe --quick window)"
    [ "$(probe --quick focus)" = $'foreground 1\nfocus 1' ] ||
        fail "the quick window of a first start does not have the keyboard: $(probe --quick focus)"
    probe press 35 && probe type d || fail "keys could not be typed"
    wait_for 15 quick_field_is abcd || fail "keys typed did not reach the quick window of a first start: $(probe --quick window)"
    ! ended || fail "a first start with --find ended"
}
end_wine_session() {
    timeout 20 "$wineserver" -k 2>/dev/null || true
    timeout 60 "$wineserver" -w 2>/dev/null || true
}
end_wine_session
first_start_with_find
end_wine_session
wait "$first" 2>/dev/null || true

w 330 "$hotkey_helper" keep >"$work/holder.txt" &
track "$!"
wait_for 60 grep -q '^Bound' "$work/holder.txt" || fail "the helper could not take the key: $(cat "$work/holder.txt")"
explorer_windows() { { xdotool search --onlyvisible --classname '^explorer\.exe$' 2>/dev/null || true; } | sort; }
explorer_windows >"$work/explorer-before.txt"
# A balloon: a window the notification area's program showed since, wider than an icon.
balloon_window() {
    comm -13 "$work/explorer-before.txt" <(explorer_windows) | while read -r id; do
        eval "$(xdotool getwindowgeometry --shell "$id")"
        [ "$WIDTH" -le 48 ] || echo "$id"
    done | head -1
}
balloon_shown() { [ -n "$(balloon_window)" ]; }
told_of_taken_key() {
    wait_for 15 balloon_shown || fail "no balloon over the icon told of the key another program holds"
    import -window root "$shots/first-find-taken-key.png" || true
}
first_start_with_find told_of_taken_key
log="$work/start/Log/Quillrun_$(date +%Y%m%d).err"
wait_for 15 grep -q "Hotkey Not Bound. Ctrl+Alt+Space: Taken" "$log" ||
    fail "the key another program holds was not logged: $(cat "$log" 2>/dev/null)"
[ "$(grep -c "Hotkey Not Bound" "$log")" -eq 1 ] || fail "the taken key was logged more than once: $(cat "$log")"

echo "win32 e2e passed in $((SECONDS - started)) s; screenshots in $shots"
