#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# One copy of the program on a list file that this script changes as a sync client (Syncthing, Nextcloud, Dropbox)
# would; the copy is read through the accessibility bus (atspi_dialog.py), the file by `Quillrun --list --file`.
# Mode "local", the list in a local folder:
#  1. a hidden temporary file renamed over the list: the new entry shows;
#  2. the file deleted: the list stays shown, and the next Add writes the file again with every entry; deleted once
#     more, a pause, a new version renamed in: it shows;
#  3. a torn write (the first half of the file, a pause longer than the settling time, then the rest): the whole new
#     list shows, and the list is never shown empty or cut on the way;
#  4. each conflict-copy pattern (Syncthing, Dropbox, Nextcloud) holding one entry more: the entry shows, the list
#     file holds it, and the copy is moved out of the folder into the working folder's CFG/;
#  5. an older copy of the file written back (a restored backup, an entry lost): `Quillrun --history` names the lost
#     entry in a kept version and `Quillrun --restore N` brings it back into the file and the copy shows it.
# Mode "mount", the list on a FUSE mount that gives no change notification (bindfs with attr_timeout=3): changes
# written in the backing folder, as by another host, show through the mount. Ends with 77 (skipped) when no FUSE
# mount can be made here.
# Prints how long each change took to show.
# Usage: sync_client_e2e.sh local|mount QUILLRUN SCREENSHOT_DIR
set -euo pipefail
export LC_ALL=C.UTF-8
mode=$1 quillrun=$(realpath "$2") shots=$3
here=$(cd "$(dirname "$0")" && pwd)
case "$mode" in local | mount) ;; *) echo "usage: $0 local|mount QUILLRUN SCREENSHOT_DIR" >&2; exit 2 ;; esac
export QUILLRUN_E2E_ACCESSIBILITY=1
. "$here/preamble.sh"
mkdir -p "$shots"
rm -f "$shots/"*.png

drive() { timeout 60 /usr/bin/python3 "$here/atspi_dialog.py" "$copy_pid" "$@"; }
# A list file of the entries named, each with a path and parameters made from its name, in the program's format.
list_text() { # names...
    printf '<?xml version="1.0" encoding="utf-8"?>\n<ShortCutList>\n'
    local name
    for name in "$@"; do
        printf '\t<ShortCut Path = "/usr/bin/%s" Folder = "/usr/bin/" Name = "%s" Parameter = "--%s"/>\n' \
            "${name// /-}" "$name" "${name// /-}"
    done
    printf '</ShortCutList>\n'
}
# As a sync client saves a file it received: a hidden temporary file beside it, renamed over it.
sync_in() { # list names...
    local target=$1 temporary
    shift
    temporary="$(dirname "$target")/.syncthing.$(basename "$target").tmp"
    list_text "$@" >"$temporary"
    mv "$temporary" "$target"
    changed
}
in_file() { "$quillrun" --list --file "$list" | sort; }
sorted() { printf '%s\n' "$@" | sort; }
sync_fail() {
    echo "--- the copy shows: $(drive names 2>&1 | paste -sd ' ')" >&2
    copy_output "$copy" >&2
    echo "--- the list file:" >&2
    cat "$list" >&2 || true
    fail "$@"
}
# Waits until the copy shows exactly the names given (any order) and says how long after the last change to the
# file (the moment sync_in or changed was last called) that was.
changed() { changed_at=$(date +%s.%N); }
changed
seen() { # what names...
    local what=$1 took
    shift
    took=$(drive await --since "$changed_at" 15 "$@") || sync_fail "$what: the copy did not come to show: $*"
    echo "$what: shown $took ms after the change"
}

copy="$work/copy"
if [ "$mode" = mount ]; then
    # --- A folder on a mount that gives no change notification and caches attributes for 3 s.
    command -v bindfs >/dev/null || fail "bindfs is not installed (scripts/setup.sh)"
    mkdir -p "$work/backing" "$work/mount"
    if ! timeout 20 bindfs -o attr_timeout=3 "$work/backing" "$work/mount" 2>"$work/bindfs.err"; then
        echo "SKIP: no FUSE mount can be made here: $(cat "$work/bindfs.err")"
        exit 77
    fi
    # The program ends before the mount goes, and the mount before the scratch folder is removed.
    unmount() {
        for p in "${e2e_pids[@]}"; do kill "$p" 2>/dev/null || true; done
        wait 2>/dev/null || true
        umount "$work/mount" 2>/dev/null || fusermount -u "$work/mount" 2>/dev/null || umount -l "$work/mount" || true
    }
    trap 'unmount; e2e_cleanup' EXIT
    list="$work/mount/list.xml"
    backing="$work/backing/list.xml"
    list_text Alpha Beta >"$backing"
    start_copy "$copy" "$list"
    seen "first load" Alpha Beta >/dev/null
    names=(Alpha Beta)
    for round in 1 2 3; do
        names+=("Remote $round")
        sync_in "$backing" "${names[@]}"
        seen "through the mount, change $round" "${names[@]}"
    done
    # Rewritten in place, as a client that writes the file itself does.
    names+=("Remote in place")
    list_text "${names[@]}" >"$backing"
    changed
    seen "through the mount, a rewrite in place" "${names[@]}"
    import -window root "$shots/mount.png"
    echo "sync client on a mount without notification: OK"
    exit 0
fi

list="$work/synced/list.xml"
mkdir -p "$work/synced"
list_text Alpha Beta >"$list"
start_copy "$copy" "$list"
seen "first load" Alpha Beta >/dev/null

# --- 1. A hidden temporary file renamed over the list.
sync_in "$list" Alpha Beta "Synced 1"
seen "renamed in" Alpha Beta "Synced 1"

# --- 2. Deleted: the list stays, the next Add writes the file again. Deleted again, a pause, renamed in.
rm "$list"
sleep 0.5 # longer than the settling time: the copy has seen the file gone
drive await 1 Alpha Beta "Synced 1" >/dev/null || sync_fail "the list did not stay shown when its file was deleted"
drive add "Local 2" /usr/bin/local "--here" || sync_fail "Add failed after the file was deleted"
wait_for 5 test -f "$list" || sync_fail "Add did not write the deleted file again"
[ "$(in_file)" = "$(sorted Alpha Beta "Synced 1" "Local 2")" ] ||
    sync_fail "the file written again holds: $(in_file | paste -sd ' ')"
rm "$list"
sleep 0.5 # the sync client's pause between deleting and renaming in
sync_in "$list" Alpha Beta "Synced 1" "Local 2" "Synced 2"
seen "deleted, then renamed in" Alpha Beta "Synced 1" "Local 2" "Synced 2"

# --- 3. A torn write: the first half, a pause longer than the settling time, then the rest.
whole=$(list_text Alpha Beta "Synced 1" "Local 2" "Synced 2" "Torn 3")
drive await --keeping Alpha 15 Alpha Beta "Synced 1" "Local 2" "Synced 2" "Torn 3" >"$work/torn.ms" &
watching=$!
half=$((${#whole} / 2))
printf '%s' "${whole:0:half}" >"$list"
sleep 0.5 # a client stalled in the middle of the file
printf '%s\n' "${whole:half}" >>"$list"
wait "$watching" || sync_fail "a torn write: the copy showed the list cut or never the whole of it"
echo "torn write: the whole shown $(cat "$work/torn.ms") ms after the watch began"

# --- 4. Each conflict-copy pattern, holding one entry more than the list.
names=(Alpha Beta "Synced 1" "Local 2" "Synced 2" "Torn 3")
conflicts=(
    "list.sync-conflict-20261217-101010-ABCDEFG.xml"
    "list (laptop's conflicted copy 2026-12-17).xml"
    "list (conflicted copy 2026-12-17 101010).xml"
)
for i in "${!conflicts[@]}"; do
    conflict="$work/synced/${conflicts[$i]}"
    names+=("Conflict $i")
    list_text "${names[@]}" >"$work/conflict.xml"
    cp "$work/conflict.xml" "$work/synced/.conflict.tmp"
    mv "$work/synced/.conflict.tmp" "$conflict"
    changed
    seen "conflict copy ${conflicts[$i]}" "${names[@]}"
    wait_for 5 eval '[ "$(in_file)" = "$(sorted "${names[@]}")" ]' ||
        sync_fail "after the conflict copy ${conflicts[$i]} the list file holds: $(in_file | paste -sd ' ')"
    wait_for 5 test ! -e "$conflict" || sync_fail "the conflict copy ${conflicts[$i]} stayed in the list's folder"
    moved=$(find "$copy/CFG" -type f -exec cmp -s "$work/conflict.xml" {} \; -print | head -1)
    [ -n "$moved" ] || sync_fail "the conflict copy ${conflicts[$i]} was not moved into CFG/"
done
import -window root "$shots/conflict-copies.png"

# --- 5. An older copy written back, an entry lost; --history names it, --restore N brings it back.
cp "$list" "$work/older.xml"
names+=("Later 5")
sync_in "$list" "${names[@]}"
seen "before the older copy" "${names[@]}"
cp "$work/older.xml" "$work/synced/.older.tmp"
mv "$work/synced/.older.tmp" "$list"
changed
seen "the older copy written back" "${names[@]:0:${#names[@]}-1}"
history=$(cd "$copy" && timeout 10 "$quillrun" --history --file "$list") ||
    sync_fail "--history failed: $history"
echo "$history"
grep -qF "Later 5" <<<"$history" || sync_fail "--history does not name the lost entry: $history"
# The version's number: the first number of the lost entry's line, or of the last line before it, that starts with one
# (or with "version" and one).
version=$(awk 'match($0, /^[^0-9A-Za-z]*([Vv]ersion[ #:]*)?[0-9]+/) {
    number = substr($0, RSTART, RLENGTH); gsub(/[^0-9]/, "", number) } /Later 5/ { print number; exit }' <<<"$history")
[ -n "$version" ] || sync_fail "no version number before the lost entry in: $history"
(cd "$copy" && timeout 10 "$quillrun" --restore "$version" --file "$list") || sync_fail "--restore $version failed"
changed
[ "$(in_file)" = "$(sorted "${names[@]}")" ] || sync_fail "--restore $version left in the file: $(in_file | paste -sd ' ')"
seen "restored by --restore $version" "${names[@]}"
import -window root "$shots/restored.png"
echo "sync client: OK"
