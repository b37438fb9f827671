#!/usr/bin/env bash
# Sets up, builds and runs every test: the unit, front-end and end-to-end tests of the normal build, then the
# unit tests again under AddressSanitizer with UndefinedBehaviorSanitizer, and under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

werror=OFF
[ -n "${CI:-}" ] && werror=ON
jobs=$(nproc)

echo "== build"
scripts/build.sh -DQUILLRUN_WERROR=$werror -DQUILLRUN_BUILD_BENCH=ON

echo "== tests"
# Front-end tests run on Qt's offscreen platform; end-to-end tests start their own virtual display.
ctest --test-dir build --output-on-failure -j "$jobs"

echo "== unit tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUILLRUN_BUILD_GUI=OFF \
  -DQUILLRUN_WERROR=$werror -DQUILLRUN_SANITIZE=address,undefined >/dev/null
cmake --build build-asan
ctest --test-dir build-asan --output-on-failure -j "$jobs"

echo "== unit tests under ThreadSanitizer"
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUILLRUN_BUILD_GUI=OFF \
  -DQUILLRUN_WERROR=$werror -DQUILLRUN_SANITIZE=thread >/dev/null
cmake --build build-tsan
ctest --test-dir build-tsan --output-on-failure -j "$jobs"
