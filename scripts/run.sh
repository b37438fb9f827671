#!/usr/bin/env bash
# Sets up, builds and starts Quillrun. Without a display it runs on a virtual one (Xvfb) for a few seconds
# and writes a screenshot instead.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
binary="$PWD/build/platform/qt/Quillrun"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$binary"
fi

shot="$PWD/quillrun-screenshot.png"
echo "No display found: running Quillrun on a virtual display (Xvfb) and writing a screenshot to $shot"
xvfb-run -a -s "-screen 0 800x600x24" bash -c '
  "$1" & pid=$!
  window=$(xdotool search --sync --onlyvisible --name "^Quillrun$" | head -1)
  sleep 1
  import -window "$window" "$2"
  kill "$pid"; wait "$pid" 2>/dev/null || true
' _ "$binary" "$shot"
echo "Screenshot written: $shot"
