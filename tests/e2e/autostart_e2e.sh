#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The start at sign-in through the real program:
#  - `--autostart on` writes the desktop entry's sibling into $XDG_CONFIG_HOME/autostart, starting this program hidden
#    in the tray in the folder of a start from the desktop; started as the desktop starts such an entry (GLib's
#    `gio launch`), the program puts its icon into the tray and shows no window, and a later start shows the window;
#  - `--autostart off` removes the entry; both are quiet and end with status 0, also when there is nothing to do;
#  - an entry at that name with another Exec line is the user's: left alone, told on standard error, status 1; so is
#    a folder that others may write in, where nothing is written.
# Usage: autostart_e2e.sh QUILLRUN SCREENSHOT_DIR
set -euo pipefail
quillrun=$(realpath "$1") shots=$2

here=$(cd "$(dirname "$0")" && pwd)
. "$here/preamble.sh"
mkdir -p "$shots"
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
entry=$XDG_CONFIG_HOME/autostart/quillrun.desktop
autostart() { "$quillrun" --autostart "$1" 2>"$work/autostart.err"; }

autostart on || fail "--autostart on failed: $(cat "$work/autostart.err")"
[ -f "$entry" ] || fail "--autostart on wrote no $entry"
[ ! -s "$work/autostart.err" ] || fail "--autostart on said: $(cat "$work/autostart.err")"
grep -qxF "Exec=$quillrun --desktop --hidden" "$entry" || fail "the entry's Exec line is not this program's: $(cat "$entry")"
before=$(cat "$entry")
autostart on || fail "--autostart on a second time failed: $(cat "$work/autostart.err")"
[ "$(cat "$entry")" = "$before" ] || fail "--autostart on a second time changed the entry"

# --- Started as the desktop starts the entry at sign-in: hidden in the tray, in the desktop start's folder.
start_tray
cd "$work"
gio launch "$entry" || fail "gio could not launch the entry"
wait_for 20 icon_count_is 1 || fail "the start at sign-in put no icon into the tray (found $(tray_icons | wc -l))"
[ -z "$(visible_window Quillrun)" ] || fail "the start at sign-in showed the window"
[ -d "$XDG_DATA_HOME/quillrun" ] || fail "the start at sign-in did not work in $XDG_DATA_HOME/quillrun"
import -window root "$shots/started-at-sign-in.png"
"$quillrun" || fail "a later start did not end by itself"
wait_for 10 test -n "$(visible_window Quillrun)" || fail "a later start did not show the window of the start at sign-in"
wait_for 10 icon_count_is 0 || fail "the icon stayed after a later start showed the window"
window=$(visible_window Quillrun)
xdotool windowfocus --sync "$window" key Escape
ended() { ! pgrep -f "^$quillrun --desktop --hidden" >/dev/null; }
wait_for 10 ended || fail "Escape did not end the program started at sign-in"

# --- Off, and off again.
autostart off || fail "--autostart off failed: $(cat "$work/autostart.err")"
[ ! -e "$entry" ] || fail "--autostart off left $entry"
autostart off || fail "--autostart off with nothing to remove failed: $(cat "$work/autostart.err")"

# --- An entry the user wrote is left alone.
printf '[Desktop Entry]\nType=Application\nName=Quillrun\nExec=Quillrun --desktop\n' >"$entry"
mine=$(cat "$entry")
for state in on off; do
    status=0
    autostart "$state" || status=$?
    [ "$status" -eq 1 ] || fail "--autostart $state on the user's own entry ended with status $status"
    grep -q "not made by Quillrun" "$work/autostart.err" || fail "--autostart $state said: $(cat "$work/autostart.err")"
    [ "$(cat "$entry")" = "$mine" ] || fail "--autostart $state changed the user's own entry"
done
rm "$entry"

# --- A folder that others may write in: told, nothing written.
chmod o+w "$XDG_CONFIG_HOME/autostart"
status=0
autostart on || status=$?
[ "$status" -eq 1 ] || fail "--autostart on in a folder open to others ended with status $status"
grep -q "other users may write" "$work/autostart.err" || fail "--autostart on said: $(cat "$work/autostart.err")"
[ ! -e "$entry" ] || fail "--autostart on wrote into a folder open to others"
echo "autostart e2e passed"
