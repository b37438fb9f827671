#!/usr/bin/env bash
# Summoning a running copy against a first start, alternately, in one run on one display with a tray host: the
# first start's time until its window is shown, a second start's time until the window, hidden into the tray, is
# shown again, and a `--find` start's time until the running copy's quick window is shown.
# Usage: bench/summon.sh BUILD_DIR [ROUNDS]   (under an X display: xvfb-run -a -s -noreset bench/summon.sh build)
set -euo pipefail
build=$(realpath "${1:?build directory}")
rounds=${2:-15}
quillrun="$build/platform/qt/Quillrun"
close_window="$build/tests/e2e/quillrun_send_delete_window"
map_watch="$build/bench/quillrun_map_watch"
for tool in "$close_window" "$map_watch"; do
    [ -x "$tool" ] || { echo "needs $tool (build with the tests and the benchmarks)" >&2; exit 1; }
done
work=$(mktemp -d)
tray=""
first=""
cleanup() {
    [ -z "$first" ] || kill "$first" 2>/dev/null || true
    [ -z "$tray" ] || kill "$tray" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
mkdir -m 700 "$work/run"
export XDG_RUNTIME_DIR="$work/run"
cd "$work"

# Closing hides the window in the tray only where there is one.
trayer --edge top --align right --widthtype request --height 24 & tray=$!
until xdotool search --classname '^panel$' >/dev/null 2>&1; do sleep 0.05; done

now() { date +%s%N; }
# The moment the main window is mapped, seen by an X client that listens for it rather than by polling.
watch_map() { # [WINDOW_NAME]
    "$map_watch" "${1:-Quillrun}" >"$work/map" & watcher=$!
    until grep -q ready "$work/map" 2>/dev/null; do sleep 0.005; done
}
# The watcher is this shell's child: waited for here, not in a command substitution's subshell.
await_map() { wait "$watcher"; }
await_hidden() { while xdotool search --onlyvisible --name '^Quillrun$' >/dev/null 2>&1; do sleep 0.01; done; }

# One round: microseconds of the first start, of the summon and of the quick window's, on one line.
round() {
    local t0 t1 t2 t3 t4 t5 window
    watch_map
    t0=$(now)
    "$quillrun" & first=$!
    await_map
    t1=$(tail -n 1 "$work/map")
    window=$(xdotool search --onlyvisible --name '^Quillrun$' | head -1)
    sleep 0.2 # the tray icon settles
    "$close_window" "$window"
    await_hidden
    watch_map
    t2=$(now)
    "$quillrun"
    await_map
    t3=$(tail -n 1 "$work/map")
    window=$(xdotool search --onlyvisible --name '^Quillrun$' | head -1)
    "$close_window" "$window"
    await_hidden
    watch_map "Quillrun 찾기"
    t4=$(now)
    "$quillrun" --find
    await_map
    t5=$(tail -n 1 "$work/map")
    kill "$first"; wait "$first" 2>/dev/null || true
    first=""
    echo "$(((t1 - t0) / 1000)) $(((t3 - t2) / 1000)) $(((t5 - t4) / 1000))"
}

median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }

: >rounds.us
round >/dev/null # warms the file cache
for ((i = 0; i < rounds; i++)); do round >>rounds.us; done
f=$(cut -d' ' -f1 rounds.us | median); s=$(cut -d' ' -f2 rounds.us | median); q=$(cut -d' ' -f3 rounds.us | median)
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }
echo "median of $rounds: first start to shown window ${f} us;" \
    "second start to shown window again ${s} us, ratio $(ratio "$s" "$f");" \
    "--find to shown quick window ${q} us, ratio $(ratio "$q" "$f")"
