#!/usr/bin/env bash
# Start-up to the first shown window: Quillrun and the bare dialog, alternately, in one run on one display.
# Usage: bench/startup.sh BUILD_DIR [ROUNDS]   (under an X display; xvfb-run -a -s -noreset gives one)
# Without -noreset, Xvfb resets each time its last client leaves, as it does between two starts here, and now and
# then a start that connects meanwhile fails to ("could not connect to display") and ends at once.
set -euo pipefail
build=$(realpath "${1:?build directory}")
rounds=${2:-20}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/run"
export XDG_RUNTIME_DIR="$work/run"
cd "$work"

# Gone, or a zombie waiting for this script; read without starting a process, so the polling stays fine.
ended() { local state=Z; read -r _ _ state _ 2>/dev/null <"/proc/$1/stat"; [ "$state" = Z ]; }

# Microseconds from the start of the process until its window is mapped.
measure() {
    local binary=$1 title=$2 start end pid
    start=$(date +%s%N)
    "$binary" & pid=$!
    # xdotool's own --sync waits half a second between looks; poll more finely.
    until xdotool search --onlyvisible --name "^$title\$" >/dev/null 2>&1; do
        if ended "$pid"; then
            echo "FAIL: $binary ended without showing a window" >&2
            return 1
        fi
        sleep 0.002
    done
    end=$(date +%s%N)
    kill "$pid"; wait "$pid" 2>/dev/null || true
    echo $(((end - start) / 1000))
}

median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }

: >quillrun.us; : >bare.us
measure "$build/platform/qt/Quillrun" Quillrun >/dev/null # warm the file cache for both
measure "$build/bench/quillrun_bare_dialog" BareDialog >/dev/null
for ((i = 0; i < rounds; i++)); do
    measure "$build/platform/qt/Quillrun" Quillrun >>quillrun.us
    measure "$build/bench/quillrun_bare_dialog" BareDialog >>bare.us
done
q=$(median <quillrun.us); b=$(median <bare.us)
echo "start-up to first shown window, median of $rounds: Quillrun ${q} us, bare dialog ${b} us, ratio $(awk -v q="$q" -v b="$b" 'BEGIN {printf "%.2f", q / b}')"
