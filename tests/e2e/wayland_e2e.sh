#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Drives the real program natively on Wayland: a headless sway, with waybar as the StatusNotifierItem host, on a
# session bus of its own. The window shows its Korean texts; closing hides it behind one item in waybar's tray; the
# item's Activate brings it back; a second start brings it back with the focus (keys typed with wtype reach it) and
# hands over its activation token;
# "&Exit" chosen in the item's exported menu (com.canonical.dbusmenu) ends the program with no item left.
# sway refuses to run as root: run as root, the compositor, the bar and the program run as an unprivileged user.
# Ends with 77 (skipped) only when sway cannot start at all.
# Usage: wayland_e2e.sh QUILLRUN SCREENSHOT_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
export QUILLRUN_E2E_NO_DISPLAY=1

if [ "${QUILLRUN_E2E_INSIDE:-}" != 1 ]; then
    quillrun=$1 shots=$2
    . "$here/preamble.sh"
    for tool in sway swaymsg waybar busctl wtype grim dbus-run-session; do
        command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (scripts/setup.sh)"; exit 77; }
    done
    mkdir -p "$shots"
    rm -f "$shots/"*.png
    # The program under its own name in a folder the user can read, wherever the build lies.
    mkdir -p "$work/bin" "$work/home" "$work/shots"
    cp "$quillrun" "$work/bin/Quillrun"
    cp "$(dirname "$quillrun")/quillrun-qt.so" "$work/bin/"
    as_unprivileged "$work/home" "$work/shots" "$work/run"
    status=0
    "${run_as[@]}" env -i PATH=/usr/bin:/bin HOME="$work/home" XDG_RUNTIME_DIR="$work/run" \
        LANG=C.UTF-8 QUILLRUN_E2E_INSIDE=1 QUILLRUN_E2E_TRACE="${QUILLRUN_E2E_TRACE:-}" \
        dbus-run-session -- bash "$0" "$work/bin/Quillrun" "$work/shots" || status=$?
    cp "$work/shots/"*.png "$shots/" 2>/dev/null || true
    exit "$status"
fi

quillrun=$1 shots=$2
. "$here/preamble.sh"
mkdir -p "$work/start"
failure_details() { echo "--- program"; tail -20 "$work/quillrun.log" || true; }

start_sway
start_waybar

# The program's window in sway's tree: "<id> <focused> <visible> <shell>" a line.
window_nodes='.. | objects | select(.name? == "Quillrun" and .pid? != null)'
windows() { swaymsg -t get_tree | jq -r "$window_nodes | \"\(.id) \(.focused) \(.visible) \(.shell)\""; }
shown() { [ "$(windows | wc -l)" -eq 1 ]; }
not_shown() { [ "$(windows | wc -l)" -eq 0 ]; }
focused() { windows | grep -q '^[0-9]* true true'; }

cd "$work/start"
"$quillrun" >"$work/quillrun.log" 2>&1 &
first=$!
track "$first"

wait_for 20 shown || fail "the window did not open"
wait_for 5 focused || fail "the new window has no focus"
read -r _ _ _ shell < <(windows)
# Native: a window of the xdg shell, not one of an X server (no Xwayland runs here).
[ "$shell" = xdg_shell ] || fail "the window is not a native Wayland window (shell $shell)"
sleep 0.5
grim "$shots/01-shown.png"

# Korean texts: Qt renders through fontconfig, which must offer a Hangul font; the window's picture then carries
# their ink. The dialog's name label "바로가기 이름" and the buttons sit in the lower half: that half of the window is
# not blank, and its text pixels are far more than the frame alone would draw.
fc-list ':lang=ko' | grep -q . || fail "no font here draws Hangul (fonts-nanum)"
read -r x y w h < <(swaymsg -t get_tree | jq -r "$window_nodes | .rect | \"\(.x) \(.y) \(.width) \(.height)\"")
grim -g "$x,$y ${w}x$h" "$shots/02-window.png"
dark=$(convert "$shots/02-window.png" -gravity south -crop 100%x50%+0+0 +repage -colorspace gray -threshold 40% \
    -negate -format '%[fx:round(mean*w*h)]' info:)
[ "$dark" -gt 300 ] || fail "the window's texts left no ink ($dark dark pixels)"

# Close hides into the tray: the window goes, one item comes.
item_count_is 0 || fail "an item is there before the window was closed"
swaymsg -q "[pid=$first] kill"
wait_for 5 not_shown || fail "closing did not hide the window"
wait_for 5 item_count_is 1 || fail "no item in the tray after closing"
! ended "$first" || fail "closing ended the program"
grim "$shots/03-in-tray.png"
item=$(tray_items)
service=${item%%/*} path=/${item#*/}
busctl --user get-property "$service" "$path" org.kde.StatusNotifierItem ToolTip | grep -q '"Quillrun"' ||
    fail "the item's tip is not Quillrun"

# The item's menu is exported, with the popup's one item.
menu=$(busctl --user get-property "$service" "$path" org.kde.StatusNotifierItem Menu | awk '{ print $2 }' | tr -d '"')
[ -n "$menu" ] && [ "$menu" != /NO_DBUSMENU ] || fail "the item exports no menu ($menu)"
layout=$(busctl --user -- call "$service" "$menu" com.canonical.dbusmenu GetLayout iias 0 -1 0)
grep -q '"label" s "_Exit"' <<<"$layout" || fail "the exported menu lacks Exit: $layout"

# Activate brings the window back and takes the item away.
busctl --user call "$service" "$path" org.kde.StatusNotifierItem Activate ii 0 0
wait_for 5 shown || fail "Activate did not bring the window back"
wait_for 5 item_count_is 0 || fail "the item stayed after Activate"
wait_for 5 focused || fail "the window came back without focus"

# A second start brings the hidden window back with the focus, and carries its activation token.
swaymsg -q "[pid=$first] kill"
wait_for 5 item_count_is 1 || fail "no item after the second close"
wait_for 5 not_shown || fail "the second close did not hide the window"
XDG_ACTIVATION_TOKEN=e2e-token timeout 10 "$quillrun" || fail "the second start did not end by itself (status $?)"
! ended "$first" || fail "the second start ended the first copy"
wait_for 5 shown || fail "the second start did not bring the window back"
wait_for 5 focused || fail "the second start left the window without focus"
wait_for 5 item_count_is 0 || fail "the item stayed after the second start"
# The focus is real: keys typed now reach the window's focused field and change its picture.
read -r x y w h < <(swaymsg -t get_tree | jq -r "$window_nodes | .rect | \"\(.x) \(.y) \(.width) \(.height)\"")
grim -g "$x,$y ${w}x$h" "$shots/04-second-start.png"
wtype "typed after the second start"
sleep 0.5
grim -g "$x,$y ${w}x$h" "$shots/05-typed.png"
changed=$(compare -metric AE "$shots/04-second-start.png" "$shots/05-typed.png" null: 2>&1 || true)
[ "${changed%% *}" -gt 100 ] 2>/dev/null || fail "keys typed after the second start did not reach the window ($changed)"

# Exit through the exported menu ends the program and leaves no item.
swaymsg -q "[pid=$first] kill"
wait_for 5 item_count_is 1 || fail "no item after the third close"
item=$(tray_items)
service=${item%%/*} path=/${item#*/}
menu=$(busctl --user get-property "$service" "$path" org.kde.StatusNotifierItem Menu | awk '{ print $2 }' | tr -d '"')
layout=$(busctl --user -- call "$service" "$menu" com.canonical.dbusmenu GetLayout iias 0 -1 0)
# The layout reads "(ia{sv}av) <id> <number of properties> <name> <type> <value>...": the Exit item's id comes
# before its properties, the label among them.
exit_id=$(sed -n 's/.*(ia{sv}av) \([0-9][0-9]*\) [0-9][0-9]* \("[a-z-]*" [a-z] [^ ]* \)*"label" s "_Exit".*/\1/p' \
    <<<"$layout")
[ -n "$exit_id" ] || fail "no Exit item id in the layout: $layout"
busctl --user call "$service" "$menu" com.canonical.dbusmenu Event isvu "$exit_id" clicked s "" 0
wait_for 10 ended "$first" || fail "Exit from the exported menu did not end the program"
wait_for 5 item_count_is 0 || fail "an item was left behind"
not_shown || fail "a window was left behind"
echo "PASS"
