#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The command line as real processes while a copy of the program runs, stopped so that it could answer nothing:
# --help, --version and a wrong option; --list prints a list's names in the window's order; --run starts an entry
# (exact name, or the one name that matches without case) with its parameters in its working folder and counts the
# start; --match prints the names found, the one started first among equals; every failure (no record, a list that
# does not load, no such name, two names that match, a start that fails) ends non-zero with a message. None of them
# shows a window, reaches the running copy or changes a file but the count of starts.
# Usage: command_line_e2e.sh QUILLRUN RECORD_ARGS
set -euo pipefail
export LC_ALL=C.UTF-8
quillrun=$(realpath "$1") record_args=$(realpath "$2")
. "$(dirname "$0")/preamble.sh"

mkdir -p "$work/io" "$work/tools" "$work/start" "$work/elsewhere" "$work/folder with space"
recorder="$work/tools/recorder"
put_recorder "$recorder"

# In the window's order already, so the order is the file's: names that sort alike keep it.
list="$work/list.xml"
cat >"$list" <<XML
<?xml version="1.0" encoding="utf-8"?>
<ShortCutList>
	<ShortCut Path = "$recorder" Folder = "" Name = "Editor" Parameter = "upper"/>
	<ShortCut Path = "$recorder" Folder = "" Name = "editor" Parameter = "lower"/>
	<ShortCut Path = "$recorder" Folder = "$work/folder with space/" Name = "Recorder" Parameter = "one 'two three' \$HOME ;"/>
	<ShortCut Path = "$work/tools/missing" Folder = "" Name = "Zeta" Parameter = ""/>
	<ShortCut Path = "$recorder" Folder = "" Name = "가방" Parameter = "bag"/>
</ShortCutList>
XML

# A running copy, stopped: a command that tried to hand over to it would wait for its answer.
cd "$work/start"
start_main
kill -STOP "$main_pid"
printf 'not xml' >"$work/elsewhere/bad.xml"
before=$(cd "$work" && find . \( -path ./out.txt -o -path ./io \) -prune -o -print | sort; md5sum "$list")
had_cfg=$([ -d "$work/start/CFG" ] && echo yes || true)

# Runs the program with a time limit; its status, standard output and standard error in $status, $out and $err.
run() {
    status=0
    timeout 5 "$quillrun" "$@" >"$work/io/stdout" 2>"$work/io/stderr" || status=$?
    out=$(cat "$work/io/stdout") err=$(cat "$work/io/stderr")
    [ "$status" -ne 124 ] || fail "'$*' did not end within 5 seconds"
}
expect_failure() { # text-in-stderr, arguments...
    local text=$1; shift
    run "$@"
    [ "$status" -ne 0 ] || fail "'$*' succeeded"
    [ "$status" -ne 2 ] || fail "'$*' ended as a usage error"
    grep -qF -- "$text" <<<"$err" || fail "'$*' said '$err', not '$text'"
    [ -z "$out" ] || fail "'$*' printed '$out'"
}
recorded() { # the recorder's lines, once it has written them
    wait_for 5 test -f "$RECORD_ARGS_OUT" || fail "the entry was not started"
    grep -v '^extra-fds=' "$RECORD_ARGS_OUT"
    rm -f "$RECORD_ARGS_OUT"
}

run --help
[ "$status" -eq 0 ] && grep -q -- '--run NAME' <<<"$out" && [ -z "$err" ] || fail "--help: $status '$out' '$err'"
run --version
[ "$status" -eq 0 ] && [[ $out == "$(basename "$quillrun") "[0-9]* ]] || fail "--version: $status '$out'"
run --bogus
[ "$status" -eq 2 ] && grep -q -- "--help" <<<"$err" && [ -z "$out" ] || fail "--bogus: $status '$err'"

run --file "$list" --list
[ "$status" -eq 0 ] || fail "--list ended with $status: $err"
[ "$out" = "$(printf 'Editor\neditor\nRecorder\nZeta\n가방')" ] || fail "--list printed '$out'"

run --file "$list" --run recorder
[ "$status" -eq 0 ] || fail "--run recorder ended with $status: $err"
[ "$(recorded)" = "$(printf 'cwd=%s\narg=[one]\narg=[two three]\narg=[$HOME]\narg=[;]' "$work/folder with space")" ] ||
    fail "the entry was started wrongly"
run --file="$list" --run=editor
[ "$status" -eq 0 ] && [ "$(recorded)" = "$(printf 'cwd=%s\narg=[lower]' "$work/start")" ] || fail "the exact name lost"
run --file "$list" --run 가방
[ "$status" -eq 0 ] && [ "$(recorded)" = "$(printf 'cwd=%s\narg=[bag]' "$work/start")" ] || fail "--run 가방"

# Each start is counted in the working folder's CFG/, and the entry started more comes first within its rank.
[ -f "$work/start/CFG/Usage.dat" ] || fail "--run counted no start"
run --file "$list" --match edit
[ "$status" -eq 0 ] && [ "$out" = "$(printf 'editor\nEditor')" ] || fail "--match edit: $status '$out' '$err'"
run --file "$list" --match rkqkd
[ "$status" -eq 0 ] && [ "$out" = "가방" ] || fail "--match in the English layout: $status '$out' '$err'"
run --file "$list" --match "nothing like it"
[ "$status" -eq 1 ] && [ -z "$out" ] && [ -z "$err" ] || fail "--match of nothing: $status '$out' '$err'"
rm "$work/start/CFG/Usage.dat"
[ -n "$had_cfg" ] || rmdir "$work/start/CFG"

expect_failure "matches 2 entries" --file "$list" --run EDITOR
expect_failure "no entry named 'Nobody'" --file "$list" --run Nobody
expect_failure "$work/tools/missing" --file "$list" --run zeta
expect_failure "cannot load the list" --file "$work/no-such.xml" --list
expect_failure "cannot load the list" --file "$work/elsewhere/bad.xml" --run Editor
cd "$work/elsewhere"
expect_failure "no list" --list
expect_failure "no list" --run Editor
[ ! -e "$RECORD_ARGS_OUT" ] || fail "a failed command started something"

# Nothing was made or changed, and the running copy still has its one window.
[ "$(cd "$work" && find . \( -path ./out.txt -o -path ./io \) -prune -o -print | sort; md5sum "$list")" = "$before" ] ||
    { diff <(echo "$before") <(cd "$work" && find . \( -path ./out.txt -o -path ./io \) -prune -o -print | sort; md5sum "$list") >&2; fail "a command changed the files"; }
kill -CONT "$main_pid"
[ "$(xdotool search --onlyvisible --name '^Quillrun$' | wc -l)" -eq 1 ] || fail "a command made a window"
! ended "$main_pid" || fail "the first copy ended"
echo "command line test passed"
