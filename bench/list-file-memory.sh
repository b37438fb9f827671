#!/usr/bin/env bash
# The memory that loading the heaviest list files the reader takes costs: each kind is written at the reader's
# caps and loaded through the dialog under /usr/bin/time -v; "empty" is the idle program's baseline.
#   bench/list-file-memory.sh [BUILD_DIR]     (default build; needs -DQUILLRUN_BUILD_BENCH=ON)
set -euo pipefail
tool="${1:-build}/bench/quillrun_list_file_memory"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for kind in empty own parsed parsed-hangul attributes markup texts; do
  "$tool" write "$kind" "$scratch/list.xml"
  /usr/bin/time -v "$tool" load "$scratch/list.xml" 2>"$scratch/time.txt"
  grep -E 'Maximum resident set size|Elapsed' "$scratch/time.txt"
  echo
done
