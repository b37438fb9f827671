#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Windows program (Quillrun.exe under Wine) on a list file that a Linux copy writes too: while its list is
# loaded, a save made as the Linux program makes it (the file in code page 949 with a Korean name, written to a
# temporary file in the folder and renamed over the list) shows in the Windows program's list, and so does a
# rewrite in place that removes an entry; the file stays as written. The list is
# read from the window with the probe tool of win_e2e.sh. Prints how long each change took to show.
# Usage: win_shared_e2e.sh BUILD_DIR [SCREENSHOT_DIR]
#   BUILD_DIR: the mingw-w64 build (platform/win32/Quillrun.exe, tests/e2e/win32/quillrun_win_probe.exe)
set -euo pipefail
build=$(cd "$1" && pwd)
shots=${2:-$build/tests/e2e/win32/screenshots/shared}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/preamble.sh"
. "$here/win_prefix.sh"

quillrun_exe=$build/platform/win32/Quillrun.exe
probe_exe=$build/tests/e2e/win32/quillrun_win_probe.exe
for file in "$quillrun_exe" "$probe_exe"; do
    [ -e "$file" ] || fail "missing $file"
done
mkdir -p "$shots" "$work/start" "$work/app" "$work/shared"
rm -f "$shots/"*.png
shown_sorted() { probe list 1010 2>/dev/null | sort; }
sorted() { printf '%s\n' "$@" | sort; }

# A list file as the Linux program saves it: in code page 949, replaced by a rename of a file written beside it.
list="$work/shared/list.xml"
list_text() { # names...
    printf '<?xml version="1.0" encoding="euc-kr"?>\n<ShortCutList>\n'
    local name
    for name in "$@"; do
        printf '\t<ShortCut Path = "C:\\Tools\\%s.exe" Folder = "C:\\Tools\\" Name = "%s" Parameter = ""/>\n' \
            "$name" "$name"
    done
    printf '</ShortCutList>\n'
}
linux_save() { # names...
    list_text "$@" | iconv -f UTF-8 -t CP949 >"$work/shared/.list.xml.new"
    mv "$work/shared/.list.xml.new" "$list"
}
# Waits until the Windows program shows exactly these names (any order); says how long that took.
seen() { # what names...
    local what=$1 begin expected
    shift
    begin=$(date +%s%N) expected=$(sorted "$@")
    wait_for 20 eval '[ "$(shown_sorted)" = "$expected" ]' ||
        fail "$what: the Windows program shows '$(shown_sorted | paste -sd ' ')', not '$*'"
    echo "$what: shown by the Windows program after $((($(date +%s%N) - begin) / 1000000)) ms"
}

started=$SECONDS
make_prefix
echo "prefix ready after $((SECONDS - started)) s"
cp "$quillrun_exe" "$work/app/Quillrun.exe"
list_text Alpha Beta | iconv -f UTF-8 -t CP949 >"$list"
write_record "$work/start" "$(winpath "$list")"
(cd "$work/start" && w 300 "$work/app/Quillrun.exe") &
track $!
wait_for 60 window_visible || fail "the main window did not appear"
seen "the list loaded" Alpha Beta

linux_save Alpha Beta 메모장
seen "a Linux save renamed over the list" Alpha Beta 메모장

list_text Alpha 메모장 | iconv -f UTF-8 -t CP949 >"$work/rewrite.xml"
cat "$work/rewrite.xml" >"$list"
seen "a rewrite in place without Beta" Alpha 메모장
cmp -s "$work/rewrite.xml" "$list" || fail "the Windows program wrote over the list: $(iconv -f CP949 -t UTF-8 "$list")"
x_window=$(xdotool search --onlyvisible --name '^Quillrun$' | head -1)
[ -z "$x_window" ] || import -window "$x_window" -frame "$shots/changed-from-linux.png" || true
echo "win32 shared list passed in $((SECONDS - started)) s"
