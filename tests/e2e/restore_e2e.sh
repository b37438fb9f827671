#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Drives the real program on a virtual display: adds two entries, saves the list through the save dialog and ends;
# checks the list file's bytes and the record, then checks that the next start in the same folder restores the
# list, and that a start whose list file is gone restores nothing and logs why.
# Usage: restore_e2e.sh QUILLRUN RECORD_ARGS SCREENSHOT_DIR
set -euo pipefail
export LC_ALL=C.UTF-8 # xdotool reads the Korean it types in the locale's encoding
quillrun=$(realpath "$1") record_args=$2 shots=$3
. "$(dirname "$0")/preamble.sh"

mkdir -p "$shots" "$work/tools" "$work/start" "$work/lists"
put_recorder "$work/tools/first" "$work/tools/second"
list="$work/lists/my list.xml"

# xdotool types a character the keyboard lacks by mapping it to a key for the moment of the key press, and Qt
# may read the keyboard map after it was taken back, losing the character. The syllables get keys of their own.
map_syllables() { # text
    local free code keysym
    mapfile -t free < <(xmodmap -pke | awk 'NF == 3 && $2 > 8 { print $2 }')
    for code in $(printf '%s' "$1" | iconv -f UTF-8 -t UTF-32BE | od -An -tx4 -v --endian=big); do
        keysym=$(printf 'U%X' $((16#$code)))
        xmodmap -e "keycode ${free[0]} = $keysym $keysym"
        free=("${free[@]:1}")
    done
    sleep 0.3
}
other_window_shown() { xdotool search --onlyvisible --name . 2>/dev/null | grep -qvx "$win"; }
hex() { od -An -tx1 -v "$1" | tr -d ' \n'; }

start() {
    cd "$work/start"
    start_main
    focus "$win"
    sleep 0.3
}
# The strips of the main window that show the list and the current-file label, for comparing between starts.
shoot() { # name
    import -window "$win" "$shots/$1.png"
    convert "$shots/$1.png" -crop 400x120+12+173 +repage "$shots/$1-list.png"
    convert "$shots/$1.png" -gravity South -crop 0x40+0+0 +repage "$shots/$1-label.png"
}
same_image() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = 0 ]; }
# Selects an entry of the list with the keys given and runs it; the record-args copies write what they were given.
run_entry() { # keys, expected record
    local expected=$2
    rm -f "$RECORD_ARGS_OUT"
    xdotool key $1
    sleep 0.3
    xdotool key Return
    check_recorder "the entry selected with $1"
}

# First start: a fresh folder, no record, an empty list. The path field has the focus; Tab leads to the parameter
# field, then on to the name field (find file, run, save, load, list, add, remove, name). After an Add the name
# field keeps the focus, and the path field is three steps on (modify, find folder, path).
start
shoot fresh
! other_window_shown || fail "another window is shown at the start"
map_syllables "메모장가나"
[ ! -e "$work/start/CFG" ] || fail "a first start wrote a record"
xdotool type --delay 5 "$work/tools/second"
xdotool key Tab
xdotool type --delay 5 -- '--two "a&b" <c>'
xdotool key Tab Tab Tab Tab Tab Tab Tab Tab
xdotool type --delay 5 "메모장"
xdotool key alt+a
sleep 0.3
xdotool key Tab Tab Tab
xdotool type --delay 5 "$work/tools/first"
xdotool key Tab
xdotool type --delay 5 -- "--one"
xdotool key Tab Tab Tab Tab Tab Tab Tab Tab
xdotool type --delay 5 "가나"
xdotool key alt+a
sleep 0.3
import -window root "$shots/added.png"

# The save button opens Qt's own file dialog with the focus in its file-name field.
xdotool key alt+s
wait_for 10 other_window_shown || fail "the save dialog did not open"
sleep 0.5
import -window root "$shots/save-dialog.png"
xdotool type --delay 5 "$list"
xdotool key Return
wait_for 10 test -f "$list" || fail "the list was not saved"
sleep 0.3
shoot saved
end_by_escape

# The list in CP949 with CR LF, sorted by name: 가나 (B0 A1 B3 AA) before 메모장 (B8 DE B8 F0 C0 E5).
expected="$work/expected.xml"
{
    printf '<?xml version="1.0" encoding="euc-kr"?>\r\n<ShortCutList>\r\n'
    printf '\t<ShortCut Path = "%s" Folder = "%s" Name = "\xB0\xA1\xB3\xAA" Parameter = "--one"/>\r\n' \
        "$work/tools/first" "$work/tools/"
    printf '\t<ShortCut Path = "%s" Folder = "%s" Name = "\xB8\xDE\xB8\xF0\xC0\xE5" ' "$work/tools/second" "$work/tools/"
    printf 'Parameter = "--two &quot;a&amp;b&quot; &lt;c>"/>\r\n'
    printf '</ShortCutList>\r\n'
} >"$expected"
cmp -s "$list" "$expected" || fail "the saved list differs:
$(od -c "$list")
expected:
$(od -c "$expected")"

# The record: the path's length plus one, little-endian, the path and its NUL.
record="$work/start/CFG/Config.dat"
[ -f "$record" ] || fail "no record was written"
length=$((${#list} + 1))
expected_record=$(printf '%02x%02x' $((length & 0xFF)) $((length >> 8)))$(printf '%s' "$list" | od -An -tx1 -v | tr -d ' \n')00
[ "$(hex "$record")" = "$expected_record" ] || fail "the record is $(hex "$record"), expected $expected_record"

# Second start in the same folder: the list comes back, in order, each entry with its path, folder and
# parameters, and the label names the file as it did after the save.
start
shoot restored
same_image "$shots/restored-label.png" "$shots/saved-label.png" || fail "the current-file label differs after the restore"
! same_image "$shots/restored-label.png" "$shots/fresh-label.png" || fail "the current-file label is empty"
same_image "$shots/restored-list.png" "$shots/saved-list.png" || fail "the restored list looks different"
# From the path field to the list: parameter, find file, run, save, load, list.
xdotool key Tab Tab Tab Tab Tab Tab
run_entry "Home space" "cwd=$work/tools
extra-fds=0
arg=[--one]"
import -window root "$shots/restored-first.png"
run_entry Down "cwd=$work/tools
extra-fds=0
arg=[--two]
arg=[a&b]
arg=[<c>]"
import -window root "$shots/restored-second.png"
end_by_escape
cmp -s "$list" "$expected" || fail "the list file changed after the restore"
[ -z "$(find "$work/start" -name '*.err' -size +0)" ] || fail "a restore that worked logged an error"

# Third start, the list file gone: no list, the record kept, and one error line naming the file.
rm "$list"
log="$work/start/Log/$(basename "$quillrun")_$(date +%Y%m%d).err"
start
shoot gone
same_image "$shots/gone-list.png" "$shots/fresh-list.png" || fail "a list is shown although its file is gone"
same_image "$shots/gone-label.png" "$shots/fresh-label.png" || fail "the current-file label names a file"
end_by_escape
[ "$(hex "$record")" = "$expected_record" ] || fail "the record changed when its list was gone"
[ -f "$log" ] || fail "no error log $log: $(ls -R "$work/start")"
[ "$(wc -l <"$log")" -eq 1 ] || fail "the error log holds more than one line: $(cat "$log")"
pattern=$'^[0-2][0-9]:[0-5][0-9]:[0-5][0-9],[0-9]{3}\tCQuillrunDlg::LoadConfig Load Failed CFG\\. '
line=$(cat "$log")
[[ "$line" =~ $pattern ]] && [ "${line#*Load Failed CFG. }" = "$list" ] || fail "the error line is: $line"
