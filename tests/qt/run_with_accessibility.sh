#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a Qt test program on a virtual X display, on a session bus of its own that holds the accessibility bus, with
# Qt's accessibility on as under a screen reader: Qt's offscreen platform makes no accessibility events at all.
# Usage: run_with_accessibility.sh TEST_PROGRAM [ARGUMENTS...]
set -euo pipefail
if [ -z "${QUILLRUN_ACCESSIBILITY_SCENE:-}" ]; then
    export QUILLRUN_ACCESSIBILITY_SCENE=1
    exec dbus-run-session -- bash "$(dirname "$0")/../with_display.sh" bash "$0" "$@"
fi
[ -x /usr/libexec/at-spi-bus-launcher ] ||
    { echo "FAIL: /usr/libexec/at-spi-bus-launcher is missing (scripts/setup.sh installs at-spi2-core)" >&2; exit 1; }
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
launcher=$!
trap 'kill "$launcher" 2>/dev/null || true; wait "$launcher" 2>/dev/null || true' EXIT
export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
"$@"
