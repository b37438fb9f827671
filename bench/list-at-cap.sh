#!/usr/bin/env bash
# A list at the entry cap (150,000 entries, written as the program saves them), in one run and alternately: TinyXML's
# own load of the file, a first start's time until its window is shown with that list, and `--list --file` on it;
# then the peak memory of each (/usr/bin/time -v). Goals: the start within 1x TinyXML's load, --list within 0.75x,
# each peak at most 160 MB. The list is in name order, as the program saves it; with "unsorted", in the order its
# entries were made, so that every load sorts it.
# Usage: bench/list-at-cap.sh BUILD_DIR [ROUNDS [unsorted]]
#   (under an X display: xvfb-run -a -s -noreset bench/list-at-cap.sh build-rel)
set -euo pipefail
build=$(realpath "${1:?build directory}")
rounds=${2:-9}
order=${3:-}
quillrun="$build/platform/qt/Quillrun"
map_watch="$build/bench/quillrun_map_watch"
make_list="$build/bench/quillrun_list_at_cap"
tinyxml="$build/bench/quillrun_tinyxml_load"
for tool in "$quillrun" "$map_watch" "$make_list" "$tinyxml"; do
    [ -x "$tool" ] || { echo "needs $tool (build with -DQUILLRUN_BUILD_BENCH=ON)" >&2; exit 1; }
done
work=$(mktemp -d)
started=""
cleanup() {
    [ -z "$started" ] || kill "$started" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
mkdir -m 700 "$work/run"
export XDG_RUNTIME_DIR="$work/run"
# The start's record (CFG/Config.dat) names the list, so the window comes up with it.
cd "$work"
"$make_list" "$work" $order
list="$work/list.xml"

now() { date +%s%N; }
watch_map() {
    "$map_watch" Quillrun >"$work/map" & watcher=$!
    until grep -q ready "$work/map" 2>/dev/null; do sleep 0.005; done
}
# Each run goes through /usr/bin/time: its processor time in microseconds (user and system) and its peak resident
# memory in kB, on one line. On a busy machine the processor time is the steadier figure.
time_format='%U %S %M'
timed() { /usr/bin/time -f "$time_format" -o "$work/time" "$@"; }
# The last line: time writes first how a process ended that a signal ended.
cpu_and_peak() { tail -n 1 "$work/time" | awk '{printf "%d %d", ($1 + $2) * 1000000, $3}'; }

# One round, on one line: TinyXML's load, the start to the window, --list; each its wall-clock and processor time
# in microseconds and its peak in kB. The start is ended once its window is shown, so its processor time is the
# start's and a little more.
round() {
    local t0 t1 parse shown listed timer
    t0=$(now)
    timed "$tinyxml" "$list"
    t1=$(now)
    parse="$(((t1 - t0) / 1000)) $(cpu_and_peak)"

    watch_map
    t0=$(now)
    /usr/bin/time -f "$time_format" -o "$work/time" "$quillrun" & timer=$!
    wait "$watcher"
    t1=$(tail -n 1 "$work/map")
    # The program is time's child; time reports once it has ended.
    started=$(pgrep -P "$timer") || { echo "the program ended before its window was shown" >&2; exit 1; }
    kill "$started"
    wait "$timer" 2>/dev/null || true
    started=""
    shown="$(((t1 - t0) / 1000)) $(cpu_and_peak)"

    t0=$(now)
    timed "$quillrun" --list --file "$list" >"$work/names"
    t1=$(now)
    [ "$(wc -l <"$work/names")" -eq 150000 ] || { echo "--list did not print the list" >&2; exit 1; }
    listed="$(((t1 - t0) / 1000)) $(cpu_and_peak)"
    echo "$parse $shown $listed"
}

median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }
column() { cut -d' ' -f"$1" rounds.us | median; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }

: >rounds.us
round >/dev/null # warms the file cache
for ((i = 0; i < rounds; i++)); do round >>rounds.us; done

echo "list: 150000 entries, $(stat -c %s "$list") bytes; medians of $rounds rounds (wall / processor time, peak)"
row() {
    local name=$1 first=$2 goal=$3
    local wall cpu peak
    wall=$(column "$first"); cpu=$(column $((first + 1))); peak=$(column $((first + 2)))
    printf '%-28s %8d us / %8d us  %7d kB' "$name" "$wall" "$cpu" "$peak"
    if [ -n "$goal" ]; then
        printf '  ratio %s / %s (goal %s)' "$(ratio "$wall" "$(column 1)")" "$(ratio "$cpu" "$(column 2)")" "$goal"
    fi
    echo
}
row "TinyXML LoadFile" 1 ""
row "start to the window shown" 4 1
row "--list --file" 7 0.75
echo "goal for each peak: 160 MB (163840 kB)"
