#!/usr/bin/env bash
# Makes the README's pictures of each window in each language, docs/<window>-<language>.png, with the end-to-end test
# that opens them (tests/e2e/language_e2e.sh) on a virtual display. Run after scripts/build.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -x build/platform/qt/Quillrun ] || { echo "no build/platform/qt/Quillrun: run scripts/build.sh first" >&2; exit 1; }
LC_ALL=C.UTF-8 LANGUAGE='' bash tests/e2e/language_e2e.sh build/platform/qt/Quillrun docs
ls -1 docs/*-en.png docs/*-ko.png
