#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Two real copies of the program on one list file, as two users (or two machines) sharing it: each has its own working
# folder (its own CFG/ naming the shared list) and its own runtime folder (neither answers the other's single-instance
# look-up). Both are driven and read through the accessibility bus (atspi_dialog.py), on one virtual display.
# 1. A adds X; B, which loaded the file before, adds Y: the file holds X and Y, and both copies show both.
# 2. In turns: B removes X, A changes Y, then at once B changes one entry and A removes another; each copy shows what
#    the other did, the file holds the result.
# 3. A burst of 100 operations from each copy at once (60 adds, 20 changes, 20 removals of its own entries): at the
#    end both show the same list and the file holds it: every entry either added and did not remove, and nothing
#    removed.
# Waits on what the copies show and on the file as `Quillrun --list --file` reads it; prints how long each change
# took to show in the other copy.
# Usage: shared_list_e2e.sh QUILLRUN SCREENSHOT_DIR
# Environment: QUILLRUN_E2E_KEEP, a folder that a failure copies the scratch folder to (the copies' logs, the file).
set -euo pipefail
export LC_ALL=C.UTF-8
quillrun=$(realpath "$1") shots=$2
here=$(cd "$(dirname "$0")" && pwd)
export QUILLRUN_E2E_ACCESSIBILITY=1
. "$here/preamble.sh"
mkdir -p "$shots"
rm -f "$shots/"*.png

list="$work/shared/list.xml"
mkdir -p "$work/shared"
cat >"$list" <<XML
<?xml version="1.0" encoding="utf-8"?>
<ShortCutList>
	<ShortCut Path = "/usr/bin/editor" Folder = "/usr/bin/" Name = "Editor" Parameter = ""/>
	<ShortCut Path = "/usr/bin/less" Folder = "/usr/bin/" Name = "Pager" Parameter = "-R"/>
	<ShortCut Path = "/usr/bin/xterm" Folder = "/usr/bin/" Name = "Terminal" Parameter = ""/>
</ShortCutList>
XML

drive() { timeout 120 /usr/bin/python3 "$here/atspi_dialog.py" "$@"; }
declare -A pid
share_fail() {
    for copy in a b; do
        echo "--- copy $copy shows:" >&2
        drive "${pid[$copy]}" names 2>&1 | paste -sd ' ' >&2 || true
        copy_output "$work/$copy" >&2
    done
    echo "--- the file:" >&2
    cat "$list" >&2 || true
    echo "--- windows shown: $(xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null | paste -sd '|')" >&2
    [ -z "${QUILLRUN_E2E_KEEP:-}" ] || cp -r "$work" "$QUILLRUN_E2E_KEEP" # the copies' folders, logs and the file
    fail "$@"
}

# The names as a copy shows them and as the file holds them, sorted, one a line.
shown_by() { drive "${pid[$1]}" names | sort; }
in_file() { "$quillrun" --list --file "$list" | sort; }
sorted() { printf '%s\n' "$@" | sort; }
# The moment of the last change made through a copy, that the other's showing it is timed from.
changed() { changed_at=$(date +%s.%N); }
changed
# Waits until copy $1 shows exactly the names that follow (in any order); prints how many milliseconds after the last
# change that was.
shows_within() { drive "${pid[$1]}" await --since "$changed_at" 15 "${@:2}" 2>/dev/null; }
file_holds() { [ "$(in_file)" = "$(sorted "$@")" ]; }
entry_in_file() { # name path parameters
    grep -F "Name = \"$1\"" "$list" | grep -F "Path = \"$2\"" | grep -qF "Parameter = \"$3\""
}
seen() { # what copy names...
    local what=$1 copy=$2 took
    shift 2
    took=$(shows_within "$copy" "$@") ||
        share_fail "$what: copy $copy shows '$(shown_by "$copy" | paste -sd ' ')', not '$*'"
    echo "$what: shown by copy $copy $took ms after the change"
}

for copy in a b; do
    start_copy "$work/$copy" "$list"
    pid[$copy]=$copy_pid
done
for copy in a b; do
    shows_within "$copy" Editor Pager Terminal >/dev/null ||
        share_fail "copy $copy did not show the list"
done

# --- 1. A adds X, then B, loaded before, adds Y. Every fault is said before the script ends.
drive "${pid[a]}" add X /usr/bin/x-from-a "--from a" || share_fail "copy A could not add X"
drive "${pid[b]}" add Y /usr/bin/y-from-b "--from b" || share_fail "copy B could not add Y"
changed
faults=()
file_holds Editor Pager Terminal X Y || faults+=("the file holds '$(in_file | paste -sd ' ')', not X and Y (a save lost the other's entry)")
entry_in_file X /usr/bin/x-from-a "--from a" || faults+=("the file lost X's values")
took=$(shows_within b Editor Pager Terminal X Y) || faults+=("copy B never showed X: it shows '$(shown_by b | paste -sd ' ')'")
[ -z "$took" ] || echo "X: shown by copy B $took ms after Y was added"
took=$(shows_within a Editor Pager Terminal X Y) || faults+=("copy A never showed Y: it shows '$(shown_by a | paste -sd ' ')'")
[ -z "$took" ] || echo "Y: shown by copy A $took ms after it was added"
((${#faults[@]} == 0)) || share_fail "$(printf '%s; ' "${faults[@]}")"
import -window root "$shots/both-show-x-and-y.png"

# --- 2. In turns, then two different changes at once.
drive "${pid[b]}" remove X || share_fail "copy B could not remove X"
changed
seen "X removed by B" a Editor Pager Terminal Y
file_holds Editor Pager Terminal Y || share_fail "after B removed X the file holds '$(in_file | paste -sd ' ')'"

drive "${pid[a]}" modify Y Y2 /usr/bin/y-changed "--changed by a" || share_fail "copy A could not change Y"
changed
seen "Y changed by A" b Editor Pager Terminal Y2
entry_in_file Y2 /usr/bin/y-changed "--changed by a" || share_fail "the file lacks Y as A changed it: $(cat "$list")"

drive "${pid[b]}" modify Editor "Editor B" /usr/bin/editor-b "" &
changing=$!
drive "${pid[a]}" remove Terminal || share_fail "copy A could not remove Terminal"
wait "$changing" || share_fail "copy B could not change Editor"
changed
seen "at once: Terminal removed by A" b "Editor B" Pager Y2
seen "at once: Editor changed by B" a "Editor B" Pager Y2
file_holds "Editor B" Pager Y2 || share_fail "after two changes at once the file holds '$(in_file | paste -sd ' ')'"

# --- 3. A burst of 100 operations from each copy at once.
drive "${pid[a]}" burst A 100 >"$work/kept-a" &
burst_a=$!
drive "${pid[b]}" burst B 100 >"$work/kept-b" &
burst_b=$!
wait "$burst_a" || share_fail "copy A's burst failed"
wait "$burst_b" || share_fail "copy B's burst failed"
changed
mapfile -t expected < <(printf '%s\n' "Editor B" Pager Y2; cat "$work/kept-a" "$work/kept-b")
[ "${#expected[@]}" -eq 83 ] || share_fail "the bursts left ${#expected[@]} names, not 3 + 2 x 40"
for copy in a b; do
    took=$(shows_within "$copy" "${expected[@]}") ||
        share_fail "after the bursts copy $copy shows, against what was left: $(diff <(shown_by "$copy") \
            <(sorted "${expected[@]}") | grep '^[<>]' | paste -sd ' ')"
    echo "after the bursts: shown by copy $copy $took ms after they ended"
done
file_holds "${expected[@]}" ||
    share_fail "after the bursts the file holds: $(diff <(in_file) <(sorted "${expected[@]}") | grep '^[<>]' | paste -sd ' ')"
# The changed entries with their changed values.
for copy in a b; do
    prefix=${copy^^}
    grep -e '-changed$' "$work/kept-$copy" | while read -r name; do
        grep -F "Name = \"$name\"" "$list" | grep -qF "Path = \"/usr/bin/$prefix-changed\"" ||
            share_fail "the file lacks $name with the path copy $prefix gave it"
    done
done
import -window root "$shots/after-the-bursts.png"
echo "shared list: OK"
