#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Starts the real program in a folder that someone else could have prepared: today's error log is a symbolic link
# to a file of the user's, and the record names a list whose path holds a line break and a forged log line, and
# which does not load. The file behind the link stays as it was. Started again without the link, the program logs
# the failure as one line, the line break and the tab escaped.
# Usage: hostile_folder_e2e.sh QUILLRUN
set -euo pipefail
quillrun=$(realpath "$1")
. "$(dirname "$0")/preamble.sh"

mkdir -p "$work/start/Log" "$work/home"

# Starts the program in the prepared folder and ends it with Escape once its window is shown.
run_once() {
    cd "$work/start"
    start_main
    focus "$win"
    sleep 0.3
    end_by_escape
}

# The record names a list whose path holds a line break (stored as CR LF, as the program writes it) and a forged
# log line.
list="$work/lists/gone.xml"$'\n'"10:00:00,000"$'\t'"forged"
write_record "$work/start" "$list"

victim="$work/home/notes.txt"
printf "the user's own notes\n" >"$victim"
cp "$victim" "$work/notes.before"
log="$work/start/Log/$(basename "$quillrun")_$(date +%Y%m%d).err"
ln -s "$victim" "$log"

run_once
cmp -s "$victim" "$work/notes.before" || fail "the log was written through the link: $(cat "$victim")"
[ -L "$log" ] || fail "the link at the log's name was replaced"

rm "$log"
run_once
[ -f "$log" ] || fail "no error log $log: $(ls -R "$work/start")"
[ "$(wc -l <"$log")" -eq 1 ] || fail "the failure took more than one line: $(cat "$log")"
line=$(cat "$log")
expected="CQuillrunDlg::LoadConfig Load Failed CFG. $work/lists/gone.xml\\n10:00:00,000\\tforged"
[ "${line#*$'\t'}" = "$expected" ] || fail "the error line is: $line
expected after the time stamp: $expected"
echo "PASS"
