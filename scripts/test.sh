#!/usr/bin/env bash
# Sets up, builds and runs every test: the unit, front-end and end-to-end tests of the normal build (X11 and
# Wayland), the Debian package installed and started, then the unit tests again under AddressSanitizer with
# UndefinedBehaviorSanitizer, and under ThreadSanitizer, and for Windows under Wine; then fuzzes the list-file and
# record readers for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

werror=OFF
[ -n "${CI:-}" ] && werror=ON
jobs=$(nproc)

# The sanitized builds' unit tests: each shard of the cases in one process, a shard a core, in the folder CTest would
# run them in. A sanitized process takes about a second to start, which, once a case, was most of these stages' time.
run_unit_tests() { # BUILD_DIR
    local dir=$1/tests shard status=0 pids=()
    for ((shard = 0; shard < jobs; shard++)); do
        (cd "$dir" && GTEST_SHARD_INDEX=$shard GTEST_TOTAL_SHARDS=$jobs timeout 1200 ./quillrun_unit_tests \
            >"shard-$shard.log" 2>&1) &
        pids+=($!)
    done
    for shard in "${!pids[@]}"; do
        if ! wait "${pids[$shard]}"; then
            status=1
            tail -n 80 "$dir/shard-$shard.log"
        fi
        grep -E '^\[(==========|  PASSED  |  FAILED  )\]' "$dir/shard-$shard.log" || true
    done
    [ "$status" -eq 0 ] || echo "FAIL: the unit tests in $1 failed; each shard's output is in $dir/shard-*.log" >&2
    return "$status"
}

echo "== format"
scripts/check-format.sh

echo "== build"
scripts/build.sh -DQUILLRUN_WERROR=$werror -DQUILLRUN_BUILD_BENCH=ON

echo "== tests"
# Front-end tests run on Qt's offscreen platform; end-to-end tests start their own virtual display.
ctest --test-dir build --output-on-failure -j "$jobs"

echo "== the Debian package"
# Made from the build above, installed, started on a virtual display and removed again.
scripts/test-package.sh build

echo "== unit tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUILLRUN_BUILD_GUI=OFF \
  -DQUILLRUN_WERROR=$werror -DQUILLRUN_SANITIZE=address,undefined >/dev/null
cmake --build build-asan
run_unit_tests build-asan

echo "== unit tests under ThreadSanitizer"
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUILLRUN_BUILD_GUI=OFF \
  -DQUILLRUN_WERROR=$werror -DQUILLRUN_SANITIZE=thread >/dev/null
cmake --build build-tsan
TSAN_OPTIONS="suppressions=$PWD/tests/tsan.supp" run_unit_tests build-tsan

echo "== Windows build under Wine"
# The program, its libraries and their tests cross-built with mingw-w64 for 64-bit Windows, run under Wine.
scripts/test-windows.sh

echo "== fuzzing the list-file and record readers, the list-file reader's own layout and the check before parsing against the parser"
CC=clang CXX=clang++ cmake -S tests/fuzz -B build-fuzz -G Ninja -DQUILLRUN_WERROR=$werror >/dev/null
cmake --build build-fuzz
# The fuzzers add what they find to their first corpus folder: a scratch copy, so the seeds stay as they are.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for run in list_file:listfile list_file_layout:listfile xml_limits:listfile record:record; do
  fuzzer=${run%%:*} corpus=${run#*:}
  cp -r "tests/fuzz/corpus/$corpus" "$scratch/$fuzzer"
  if ! "build-fuzz/quillrun_${fuzzer}_fuzz" -max_total_time=30 -rss_limit_mb=2048 -artifact_prefix=build-fuzz/ \
      "$scratch/$fuzzer" >"build-fuzz/$fuzzer.log" 2>&1; then
    tail -n 40 "build-fuzz/$fuzzer.log"
    echo "FAIL: the $fuzzer fuzzer failed; its input is in build-fuzz/, its output in build-fuzz/$fuzzer.log" >&2
    exit 1
  fi
  grep -E '^Done [0-9]+ runs' "build-fuzz/$fuzzer.log"
done
