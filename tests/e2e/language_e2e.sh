#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The program's language as a user gets it from the locale: --help and a usage error under Korean, C, English,
# German, a locale the system lacks and a LANGUAGE of nonsense; a copy whose catalogs are damaged or missing starts
# with its own texts and says nothing; then, in Korean and in English, each window (the main window with a list, the
# about box from the window's menu, the quick window, the question before ending with an unsaved entry) shows in its
# language (the quick window with a text that finds nothing, so that it says so), each one photographed as
# SHOTS/<window>-<language>.png.
# Usage: language_e2e.sh QUILLRUN SHOTS
set -euo pipefail
quillrun=$(realpath "$1") shots=$2
# shellcheck source=tests/e2e/preamble.sh
. "$(dirname "$0")/preamble.sh"
mkdir -p "$shots"

# Runs the program with the locale variables VARIABLES... (and none of the outside's); its output in $out, $err.
run_in() { # "VARIABLES..." ARGUMENTS...
    local variables=$1
    shift
    status=0
    # shellcheck disable=SC2086 # the variables are words of their own
    out=$(env -u LANGUAGE -u LC_ALL -u LC_MESSAGES -u LANG $variables "$@" 2>"$work/err") || status=$?
    err=$(cat "$work/err")
}
# The first line of --help, and what a wrong option says, in LANGUAGE (ko or en).
help_line() { [ "$1" = ko ] && echo "사용법: Quillrun [--desktop] [--hidden]" || echo "Usage: Quillrun [--desktop] [--hidden]"; }
error_line() { [ "$1" = ko ] && echo "Quillrun: 알 수 없는 옵션 '--bogus'" || echo "Quillrun: unrecognized option '--bogus'"; }

while IFS='|' read -r variables language; do
    run_in "$variables" "$quillrun" --help
    [ "$status" -eq 0 ] && [ -z "$err" ] || fail "--help under $variables: status $status, $err"
    [ "$(head -1 <<<"$out")" = "$(help_line "$language")" ] || fail "--help under $variables begins: $(head -1 <<<"$out")"
    run_in "$variables" "$quillrun" --bogus
    [ "$status" -eq 2 ] || fail "a wrong option under $variables ended with $status"
    [ "$(head -1 <<<"$err")" = "$(error_line "$language")" ] || fail "a wrong option under $variables says: $err"
done <<'ROWS'
LANG=ko_KR.UTF-8|ko
LC_ALL=ko_KR.UTF-8 LANG=de_DE.UTF-8|ko
LANG=C|en
LC_ALL=C.UTF-8|en
LANG=en_US.UTF-8|en
LANG=de_DE.UTF-8|en
LANG=xx_YY.UTF-8|en
LANGUAGE=nonsense:qq LANG=ko_KR.UTF-8|ko
LANGUAGE=ko LC_ALL=C.UTF-8|ko
LANGUAGE=ko LC_ALL=C|en
ROWS

# A copy of the program beside catalogs of its own: the Korean one cut short, the English one missing.
mkdir -p "$work/copy/locale/ko/LC_MESSAGES"
cp "$quillrun" "$(dirname "$quillrun")/quillrun-qt.so" "$work/copy/"
head -c 600 "$(dirname "$quillrun")/locale/ko/LC_MESSAGES/quillrun.mo" >"$work/copy/locale/ko/LC_MESSAGES/quillrun.mo"
for variables in LANG=ko_KR.UTF-8 LANG=en_US.UTF-8; do
    run_in "$variables" "$work/copy/Quillrun" --help
    [ "$status" -eq 0 ] && [ -z "$err" ] && [ "$(head -1 <<<"$out")" = "$(help_line en)" ] ||
        fail "the copy without its catalogs under $variables: status $status, $(head -1 <<<"$out") $err"
done
# Its window shows, and it says nothing and logs nothing.
mkdir -p "$work/copy/start"
(cd "$work/copy/start" && exec env -u LANGUAGE -u LC_ALL -u LC_MESSAGES LANG=ko_KR.UTF-8 "$work/copy/Quillrun") \
    >"$work/copy/out.txt" 2>&1 &
copy=$!
track "$copy"
wait_for 20 eval '[ -n "$(visible_window Quillrun)" ]' || fail "the copy without its catalogs showed no window"
kill "$copy"
wait "$copy" 2>/dev/null || true
[ ! -s "$work/copy/out.txt" ] || fail "the copy without its catalogs said: $(cat "$work/copy/out.txt")"
[ ! -e "$work/copy/start/Log" ] || fail "the copy without its catalogs logged: $(cat "$work/copy/start/Log"/*)"

# The windows. Each start works in a folder of its own, its list file named by its record.
list="$work/list.xml"
cat >"$list" <<XML
<?xml version="1.0" encoding="utf-8"?>
<ShortCutList>
	<ShortCut Path = "/usr/bin/vi" Folder = "/usr/bin/" Name = "editor" Parameter = ""/>
	<ShortCut Path = "/usr/bin" Folder = "" Name = "_tools" Parameter = ""/>
	<ShortCut Path = "/usr/bin/tar" Folder = "/usr/bin/" Name = "backup" Parameter = "-czf home.tgz ."/>
	<ShortCut Path = "/usr/bin/xterm" Folder = "/usr/bin/" Name = "Terminal" Parameter = ""/>
	<ShortCut Path = "/usr/bin/xdg-open" Folder = "" Name = "크롬" Parameter = "https://example.org"/>
</ShortCutList>
XML

openbox --sm-disable >/dev/null 2>&1 &
track $!
wait_for 10 bash -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' || fail "the window manager did not start"

shown() { [ -n "$(visible_window "$1")" ]; }
activate() { xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus --sync "$1"; }
photograph() { # window name
    sleep 0.4 # the last paint after the window settled
    # With the window manager's frame: its title is in the window's language too.
    import -frame -window "$1" "$shots/$2.png"
}
others_named() { # name, window to leave out
    xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | grep -vx "$2" | head -1
}
# Starts the program in FOLDER under $locale alone; its id in $program, its main window, active, in $main.
start_in() { # folder
    (cd "$1" && exec env -u LANGUAGE -u LC_ALL -u LC_MESSAGES LANG="$locale" "$quillrun") &
    program=$!
    track "$program"
    wait_for 20 shown Quillrun || fail "$language: the main window did not appear in $1"
    main=$(visible_window Quillrun)
    activate "$main"
}

while IFS='|' read -r language locale about_title quick_title; do
    folder="$work/$language"
    mkdir -p "$folder/listed" "$folder/fresh"
    write_record "$folder/listed" "$list"
    printf '[Hotkey]\nFind=\n' >"$folder/listed/CFG/Quillrun.ini"
    chmod 600 "$folder/listed/CFG/Quillrun.ini"

    start_in "$folder/listed"
    # The entry "editor" selected (the list's third row, after _tools and backup), its values in the fields.
    xdotool mousemove --window "$main" 60 214 click 1
    photograph "$main" "main-window-$language"

    # The about box from the window's menu, opened by its access key.
    xdotool mousemove --window "$main" 120 340 click 3
    sleep 0.3
    xdotool key a
    wait_for 10 shown "$about_title" || fail "$language: no about box named '$about_title'"
    photograph "$(visible_window "$about_title")" "about-box-$language"
    xdotool key Return
    wait_for 10 eval '! shown "$about_title"' || fail "$language: the about box stayed"

    timeout 10 bash -c 'cd "$1" && shift && exec "$@"' _ "$folder/listed" \
        env -u LANGUAGE -u LC_ALL -u LC_MESSAGES LANG="$locale" "$quillrun" --find qq ||
        fail "$language: --find did not hand over"
    wait_for 10 shown "$quick_title" || fail "$language: no quick window named '$quick_title'"
    photograph "$(visible_window "$quick_title")" "quick-window-$language"
    xdotool key Escape
    wait_for 10 eval '! shown "$quick_title"' || fail "$language: Escape did not hide the quick window"
    kill "$program"
    wait "$program" 2>/dev/null || true

    # An entry that no list file holds, then Escape: the question before ending.
    start_in "$folder/fresh"
    xdotool type --delay 5 /usr/bin/vi
    xdotool key Tab Tab Tab Tab Tab Tab Tab Tab Tab
    xdotool type --delay 5 editor
    xdotool key alt+a
    sleep 0.3
    xdotool key Escape
    wait_for 10 eval '[ -n "$(others_named Quillrun "$main")" ]' || fail "$language: Escape did not ask"
    question=$(others_named Quillrun "$main")
    activate "$question"
    photograph "$question" "unsaved-question-$language"
    xdotool key Escape
    wait_for 10 eval '[ -z "$(others_named Quillrun "$main")" ]' || fail "$language: the question stayed"
    kill "$program"
    wait "$program" 2>/dev/null || true
done <<'ROWS'
ko|ko_KR.UTF-8|Quillrun 정보|Quillrun 찾기
en|en_US.UTF-8|About Quillrun|Quillrun Find
ROWS
echo "language e2e passed"
