#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The program as a screen reader's user meets it, in one language: every window read and driven through the
# accessibility bus (atspi_dialog.py), its controls' roles and names compared with that language's column of
# accessible_names.tsv, its keys pressed on the keyboard alone.
# 1. The main dialog with a list loaded: every control by role and name, the current file read with its path. The
#    fields filled and Add pressed through the bus add an entry; that entry chosen in the list (while another is
#    chosen) and Run pressed through the bus start the recorder with its parameters in its folder.
# 2. The menu key on a button opens the window's menu, its access key the about box, whose controls are named; OK
#    pressed through the bus closes it.
# 3. A second start by --find shows the quick window with its field and results named; a text put into the field
#    through the bus finds, and the chosen result is told to the bus as the focus.
# 4. A copy with no list file: an entry added through the bus, Escape asks whether to save; the question's text and its
#    three buttons are read; Escape in the question keeps the program.
# Usage: accessibility_e2e.sh LANGUAGE QUILLRUN RECORD_ARGS SCREENSHOT_DIR
#   LANGUAGE is a language column of accessible_names.tsv (ko); the programs run in that column's locale.
set -euo pipefail
language=$1 quillrun=$(realpath "$2") record_args=$(realpath "$3") shots=$4
here=$(cd "$(dirname "$0")" && pwd)
export QUILLRUN_E2E_ACCESSIBILITY=1 QUILLRUN_E2E_LANGUAGE=$language
. "$here/preamble.sh"
mkdir -p "$shots" "$work/tools"
rm -f "$shots/"*.png

locale=$(awk -F'\t' -v language="$language" '
    /^#/ { next }
    !column { for (i = 4; i <= NF; i++) if ($i == language) column = i; if (!column) exit; next }
    $1 == "locale" { print $column }' "$here/accessible_names.tsv")
[ -n "$locale" ] || fail "accessible_names.tsv has no column for the language '$language'"
export LANG=$locale LC_ALL=$locale
unset LANGUAGE

drive() { timeout 60 /usr/bin/python3 "$here/atspi_dialog.py" "$@"; }
# The windows a copy shows, counted; its menu is one of them while it is open.
windows_of() { xdotool search --onlyvisible --pid "$1" 2>/dev/null | wc -l; }
shows_windows() { [ "$(windows_of "$1")" -eq "$2" ]; }

recorder="$work/tools/recorder"
put_recorder "$recorder"
list="$work/list.xml"
cat >"$list" <<XML
<?xml version="1.0" encoding="utf-8"?>
<ShortCutList>
	<ShortCut Path = "/usr/bin/editor" Folder = "/usr/bin/" Name = "Editor" Parameter = ""/>
</ShortCutList>
XML

# --- 1. The main dialog, Add and Run through the bus.
start_copy "$work/a" "$list"
a=$copy_pid
drive "$a" check main list="$list" || fail "$(copy_output "$work/a")"
drive "$a" add recorder "$recorder" "one 'two three' \$HOME" || fail "Add through the bus failed"
[ "$(drive "$a" names | sort | paste -sd ' ')" = "Editor recorder" ] || fail "the list shows $(drive "$a" names)"
"$quillrun" --list --file "$list" | grep -qx recorder || fail "the entry added through the bus is not in the list file"
# Chosen while another entry is chosen, it is the one the fields show, alone.
drive "$a" select Editor || fail "Editor could not be selected through the bus"
drive "$a" run recorder || fail "Run through the bus failed"
expected="cwd=$work/tools
extra-fds=0
arg=[one]
arg=[two three]
arg=[\$HOME]"
check_recorder "Run pressed through the bus"
import -window root "$shots/main.png"

# --- 2. The keyboard alone: the menu key, the about item's access key; OK through the bus.
main=$(visible_window Quillrun)
[ -n "$main" ] || fail "no main window on the display"
xdotool windowfocus --sync "$main"
drive "$a" focus run || fail "the Run button took no focus"
xdotool key Menu
wait_for 5 shows_windows "$a" 2 || fail "the menu key on a button opened no menu"
xdotool key a
drive "$a" check about || fail "the about box"
import -window root "$shots/about.png"
drive "$a" press about about.ok || fail "OK in the about box"

# --- 3. The quick window, a text put in through the bus.
env XDG_RUNTIME_DIR="$work/a/run" "$quillrun" --find || fail "the second start by --find failed"
drive "$a" check quick || fail "the quick window"
rows=$(drive "$a" find rec recorder) || fail "the quick window did not find and tell the chosen result"
[ "$rows" = "recorder	$recorder" ] || fail "the quick window's results for rec: $rows"
import -window root "$shots/quick-window.png"

# --- 4. The question on ending with an entry that no list file holds.
start_copy "$work/b"
b=$copy_pid
drive "$b" add X /usr/bin/x "" || fail "Add through the bus failed in the copy without a list"
other=$(xdotool search --all --onlyvisible --pid "$b" --name '^Quillrun$' 2>/dev/null | head -1)
[ -n "$other" ] || fail "no window of the copy without a list"
xdotool windowfocus --sync "$other"
xdotool key Escape
drive "$b" check question || fail "the question on ending"
import -window root "$shots/question.png"
xdotool key Escape
wait_for 10 shows_windows "$b" 1 || fail "Escape did not close the question"
kill -0 "$b" 2>/dev/null || fail "Escape in the question ended the program"
echo "accessibility ($language): OK"
