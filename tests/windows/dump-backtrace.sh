#!/usr/bin/env bash
# Runs the faulting-worker program under Wine with the system's DbgHelp and opens its dump with lldb, whose
# backtrace must name the function that faulted. Arguments: the wine64 program, the faulting-worker program.
set -euo pipefail
wine=$1 program=$2
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cp "$program" "$folder/"
name=$(basename "$program")
cd "$folder"
output=$(timeout 120 "$wine" "./$name" 2>&1) || { echo "FAIL: $name ended with status $?: $output" >&2; exit 1; }
shopt -s nullglob
dumps=("$name"_*.dmp)
if ((${#dumps[@]} != 1)); then
  echo "FAIL: ${#dumps[@]} dumps beside $name; output: $output" >&2
  exit 1
fi
backtrace=$(timeout 120 lldb -b -c "${dumps[0]}" -o bt 2>&1) || true
if ! grep -q 'QuillrunWorkerFaultProbe' <<<"$backtrace"; then
  echo "FAIL: lldb's backtrace does not name QuillrunWorkerFaultProbe:" >&2
  echo "$backtrace" >&2
  exit 1
fi
grep -E '^\s*\* thread|frame #' <<<"$backtrace" | head -n 8
