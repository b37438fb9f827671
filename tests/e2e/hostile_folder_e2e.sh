#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Starts the real program in a folder that someone else could have prepared: today's error log is a symbolic link
# to a file of the user's, and the record names a list whose path holds a line break and a forged log line, and
# which does not load. The file behind the link stays as it was. Started again without the link, the program logs
# the failure as one line, the line break and the tab escaped.
# Usage: hostile_folder_e2e.sh QUILLRUN
set -euo pipefail
quillrun=$(realpath "$1")

if [ -z "${QUILLRUN_E2E_DISPLAY:-}" ]; then
    export QUILLRUN_E2E_DISPLAY=1
    # Away from the numbers the other end-to-end tests take first, as ctest may start them at the same time.
    exec xvfb-run -a -n 170 -s "-screen 0 1024x768x24" bash "$0" "$@"
fi

work=$(mktemp -d)
pid=""
cleanup() {
    [ -z "$pid" ] || kill "$pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/start/CFG" "$work/start/Log" "$work/home"
mkdir -m 700 "$work/run"
export XDG_RUNTIME_DIR="$work/run"

fail() { echo "FAIL: $*" >&2; exit 1; }
wait_for() { # seconds, command...
    local limit=$1; shift
    for ((i = 0; i < limit * 20; i++)); do "$@" && return 0; sleep 0.05; done
    return 1
}
ended() { ! ps -o stat= -p "$pid" | grep -qv Z; } # gone, or a zombie waiting for this script
window_of() { xdotool search --onlyvisible --name "^Quillrun\$" 2>/dev/null | head -1; }
shown() { [ -n "$(window_of)" ] || { ! ended || fail "the program ended at its start"; false; }; }
# Starts the program in the prepared folder and ends it with Escape once its window is shown.
run_once() {
    cd "$work/start"
    "$quillrun" & pid=$!
    wait_for 20 shown || fail "the main window did not appear"
    win=$(window_of)
    xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus --sync "$win"
    sleep 0.3
    xdotool key Escape
    wait_for 10 ended || fail "Escape did not end the program"
    wait "$pid" || true
    pid=""
}

# The record: the length of the path plus one (little-endian), the path and a NUL; on disk every line feed of it
# is stored as CR LF, as the program writes it.
list="$work/lists/gone.xml"$'\n'"10:00:00,000"$'\t'"forged"
length=$((${#list} + 1))
[ $((length & 0xFF)) -ne 10 ] && [ $((length >> 8)) -ne 10 ] || fail "choose a path of another length"
{
    printf "\\x$(printf '%02x' $((length & 0xFF)))\\x$(printf '%02x' $((length >> 8)))"
    printf '%s' "$list" | sed -z 's/\n/\r\n/g'
    printf '\0'
} >"$work/start/CFG/Config.dat"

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
