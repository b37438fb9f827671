#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Drives the real program's notification-area life on a virtual display.
# With a tray host (trayer): minimising and closing hide the window behind one icon; a double click on the icon, and
# a second start, bring it back and take the icon away; the icon's menu ends the program.
# Without one: minimising and closing minimise the window (a tiny window manager tells minimised from hidden);
# a second start restores it.
# A start with --hidden (at sign-in) keeps the window in the tray until a later start; without a tray host it starts
# minimised.
# Usage: tray_e2e.sh tray|no-tray QUILLRUN SEND_DELETE_WINDOW ICONIFY_WM SCREENSHOT_DIR
set -euo pipefail
mode=$1 quillrun=$2 send_delete_window=$3 iconify_wm=$4 shots=$5

here=$(cd "$(dirname "$0")" && pwd)
. "$here/preamble.sh"
mkdir -p "$shots" "$work/start"
rm -f "$shots/"*.png

shown() { [ -n "$(visible_window Quillrun)" ]; }
not_shown() { [ -z "$(visible_window Quillrun)" ]; }
# The program's menus: its mapped windows but the dialog and the icons, which bear its name.
menu_window() {
    comm -23 <(xdotool search --onlyvisible --class "^Quillrun\$" 2>/dev/null | sort) \
        <(xdotool search --onlyvisible --name "^Quillrun\$" 2>/dev/null | sort) | head -1
}
menu_shown() { [ -n "$(menu_window)" ]; }

click_icon() { # button, repeat
    local icon
    icon=$(tray_icons | head -1)
    [ -n "$icon" ] || fail "no icon to click"
    eval "$(xdotool getwindowgeometry --shell "$icon")"
    xdotool mousemove --sync $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
    xdotool click --repeat "$2" --delay 80 "$1"
}

focused() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$win" ]; }

wm_state() { xprop -id "$win" WM_STATE | awk '/window state:/ { print $3 }'; }
wm_state_is() { [ "$(wm_state)" = "$1" ]; }

# The dialog's context menu on its background holds the minimise command first, with the access key N.
minimise_by_menu() { # screenshot name
    xdotool mousemove --sync $((win_x + win_width - 4)) $((win_y + win_height - 4))
    xdotool click 3
    wait_for 5 menu_shown || fail "the window's context menu did not open"
    [ -z "$1" ] || import -window root "$shots/$1"
    xdotool key n
}

close_window() {
    "$send_delete_window" "$win" || fail "the window did not take the close request"
}

second_start() {
    timeout 10 "$quillrun" || fail "the second start did not end by itself (status $?)"
    ! ended "$first" || fail "the first copy ended"
}

if [ "$mode" = tray ]; then
    start_tray
else
    "$iconify_wm" >"$work/wm.out" &
    track "$!"
    wait_for 10 grep -q ready "$work/wm.out" || fail "the window manager did not start"
fi

cd "$work/start"
"$quillrun" &
first=$!
track "$first"
wait_for 20 shown || fail "the main window did not appear"
win=$(visible_window Quillrun)
eval "$(xdotool getwindowgeometry --shell --prefix win_ "$win")"
win_x=$win_X win_y=$win_Y win_width=$win_WIDTH win_height=$win_HEIGHT

if [ "$mode" = tray ]; then
    icon_count_is 0 || fail "an icon showed before the window was minimised"

    minimise_by_menu context-menu.png
    wait_for 10 not_shown || fail "minimising did not hide the window"
    wait_for 10 icon_count_is 1 || fail "minimising did not show one icon (found $(tray_icons | wc -l))"
    import -window "$panel" "$shots/icon.png"

    # The window comes back with the keyboard focus, taken from wherever it was.
    xdotool windowfocus --sync "$panel"
    click_icon 1 2
    wait_for 10 shown || fail "a double click on the icon did not show the window"
    wait_for 10 icon_count_is 0 || fail "the icon stayed after the window came back"
    wait_for 10 focused || fail "the window came back without the keyboard focus (on $(xdotool getwindowfocus))"

    close_window
    wait_for 10 not_shown || fail "closing did not hide the window"
    wait_for 10 icon_count_is 1 || fail "closing did not show one icon (found $(tray_icons | wc -l))"
    ! ended "$first" || fail "closing ended the program"

    second_start
    wait_for 10 shown || fail "a second start did not show the window"
    wait_for 10 icon_count_is 0 || fail "the icon stayed after a second start"
    import -window root "$shots/after-second-start.png"

    minimise_by_menu ""
    wait_for 10 not_shown || fail "minimising again did not hide the window"
    wait_for 10 icon_count_is 1 || fail "minimising again did not show one icon"

    click_icon 3 1
    wait_for 5 menu_shown || fail "a right click on the icon opened no menu"
    import -window root "$shots/icon-menu.png"
    # One item, "&Exit": Down makes it the current item.
    xdotool key Down Return
    wait_for 10 ended "$first" || fail "Exit did not end the program"
    wait_for 10 icon_count_is 0 || fail "an icon stayed after the program ended"

    # A start at sign-in (--hidden) keeps the window in the tray; a later start brings it back.
    "$quillrun" --hidden &
    first=$!
    track "$first"
    wait_for 20 icon_count_is 1 || fail "a start with --hidden put no icon into the tray"
    not_shown || fail "a start with --hidden showed the window"
    second_start
    wait_for 10 shown || fail "a second start did not bring back the window of a start with --hidden"
    wait_for 10 icon_count_is 0 || fail "the icon stayed after a second start"
else
    minimise_by_menu ""
    wait_for 10 wm_state_is Iconic || fail "minimising without a tray host left the window $(wm_state), not minimised"
    [ -n "$(xdotool search --name "^Quillrun\$")" ] || fail "the minimised window is gone"
    second_start
    wait_for 10 shown || fail "a second start did not show the minimised window"
    wm_state_is Normal || fail "the window is $(wm_state) after a second start"

    close_window
    wait_for 10 wm_state_is Iconic || fail "closing without a tray host left the window $(wm_state), not minimised"
    ! ended "$first" || fail "closing ended the program"
    second_start
    wait_for 10 shown || fail "a second start did not show the window after closing"
    import -window root "$shots/after-second-start.png"

    # Escape still ends the program.
    xdotool windowfocus --sync "$win" 2>/dev/null || true
    xdotool key Escape
    wait_for 10 ended "$first" || fail "Escape did not end the program"

    # A start at sign-in (--hidden) without a tray host starts minimised; a later start brings the window back.
    "$quillrun" --hidden &
    first=$!
    track "$first"
    iconic_window() {
        local id
        for id in $(xdotool search --name "^Quillrun\$" 2>/dev/null); do
            if xprop -id "$id" WM_STATE 2>/dev/null | grep -q "window state: Iconic"; then
                echo "$id"
                return
            fi
        done
    }
    started_iconic() { [ -n "$(iconic_window)" ]; }
    wait_for 20 started_iconic || fail "a start with --hidden without a tray host did not start minimised"
    win=$(iconic_window)
    not_shown || fail "a start with --hidden without a tray host showed the window"
    second_start
    wait_for 10 shown || fail "a second start did not show the window of a start with --hidden"
    wm_state_is Normal || fail "the window is $(wm_state) after a second start"
fi
