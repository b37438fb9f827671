#!/usr/bin/env bash
# Cross-builds the libraries (app/, config/, vorn/) and their unit tests for 64-bit Windows with mingw-w64 into
# build-win/, makes the installer and the zip from that build (cpack), and runs the tests under Wine, in a Wine prefix
# of their own made afresh for each run. Extra CMake arguments pass through. Needs what scripts/setup.sh installs and
# fetches (TinyXML's sources among them).
set -euo pipefail
cd "$(dirname "$0")/.."

build=build-win
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
for tool in "$wine" "$wineserver" x86_64-w64-mingw32-g++-posix makensis; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing: run scripts/setup.sh" >&2; exit 1; }
done
locale -a 2>/dev/null | grep -qix 'ko_KR.utf8' || { echo "FAIL: no ko_KR.UTF-8 locale: run scripts/setup.sh" >&2; exit 1; }
tinyxml=${QUILLRUN_TINYXML_SOURCE_DIR:-$(compgen -G "$PWD/$build/_deps/tinyxml-*/" | head -n 1 || true)}
[ -f "$tinyxml/tinyxml.h" ] || { echo "FAIL: no TinyXML sources in $build/_deps: run scripts/setup.sh" >&2; exit 1; }

werror=OFF
[ -n "${CI:-}" ] && werror=ON
# Debug: the cross build's tests compile in half the time that optimised code takes.
cmake -S . -B "$build" -G Ninja --toolchain cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Debug -DQUILLRUN_WERROR=$werror \
  -DQUILLRUN_TINYXML_SOURCE_DIR="$tinyxml" -DCMAKE_CROSSCOMPILING_EMULATOR="$wine" "$@" >/dev/null
cmake --build "$build" -j 2
# The installer and the zip, from this build; the installer's end-to-end test installs them.
(cd "$build" && cpack -G "NSIS;ZIP" >/dev/null)

# Wine takes the ANSI code page from the locale: 949 under a Korean one.
export LANG=ko_KR.UTF-8 LC_ALL=ko_KR.UTF-8
export WINEPREFIX="$PWD/$build/wineprefix"
export WINEDEBUG=-all
# No Mono or Gecko to install, and no debugger on a crash: it would wait for someone to close it. A DBGHELP.DLL
# beside a program comes before Wine's own, as on Windows: the dump writer's tests put stand-ins there.
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d;dbghelp=n,b"
# The unit tests need no display; the Win32 port's end-to-end tests start their own.
unset DISPLAY WAYLAND_DISPLAY

"$wineserver" -k 2>/dev/null || true
trap '"$wineserver" -k 2>/dev/null || true' EXIT
rm -rf "$WINEPREFIX"
timeout 180 "$wine" wineboot -i >/dev/null 2>&1
wine_reg() { timeout 60 "$wine" reg add "$@" /f >/dev/null 2>&1; }
# A crash outside the crash guard (the tests of that) ends the process at once: Wine neither asks whether to debug
# it, which would want a display, nor starts a debugger, as the one named here does not exist.
aedebug='HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug'
wine_reg "$aedebug" /v Auto /t REG_SZ /d 1
wine_reg "$aedebug" /v Debugger /t REG_SZ /d no-debugger
# Window decorations on, so that captions show on a bare X server.
wine_reg 'HKCU\Software\Wine\X11 Driver' /v Decorated /t REG_SZ /d Y

# Every Wine process runs under CTest's time-out. A prefix's windows all live on the display of the Wine process that
# made its desktop: the tests that make windows on a virtual display of their own run last, in a Wine session of
# their own, once the session of the tests without a display has ended.
window_tests='^win32\.WindowTests$'
timeout 900 ctest --test-dir "$build" --output-on-failure -j 2 --timeout 120 -E "$window_tests"
timeout 60 "$wineserver" -w
timeout 300 ctest --test-dir "$build" --output-on-failure --timeout 120 -R "$window_tests"
