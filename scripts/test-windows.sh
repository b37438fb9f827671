#!/usr/bin/env bash
# Cross-builds the native Windows libraries and their unit tests with mingw-w64 into build-win/ and runs the tests
# under Wine, in a Wine prefix of their own that is made afresh below the build folder. Extra CMake arguments pass
# through. Needs the packages of scripts/setup.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build-win
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

# Wine takes the ANSI code page from the locale: 949 under a Korean one, as on the Windows the list files come from.
# Without it, Wine falls back to code page 1252.
if ! locale -a 2>/dev/null | grep -qix 'ko_KR.utf8'; then
  grep -q '^ko_KR.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null ||
    $sudo sed -i 's/^# *\(ko_KR.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^ko_KR.UTF-8 UTF-8' /etc/locale.gen || echo 'ko_KR.UTF-8 UTF-8' | $sudo tee -a /etc/locale.gen >/dev/null
  $sudo locale-gen >/dev/null
fi

wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
export WINEPREFIX="$PWD/$build/wineprefix"
export WINEDEBUG=-all
# No Mono or Gecko to install, and no debugger started on a crash: it would wait for someone to close it. A
# DBGHELP.DLL beside a program comes before Wine's own, as on Windows: the dump writer's tests put one there.
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d;dbghelp=n,b"
export LANG=ko_KR.UTF-8 LC_ALL=ko_KR.UTF-8
unset DISPLAY WAYLAND_DISPLAY

werror=OFF
[ -n "${CI:-}" ] && werror=ON
cmake -S . -B "$build" -G Ninja --toolchain cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUILLRUN_WERROR=$werror -DCMAKE_CROSSCOMPILING_EMULATOR="$wine" "$@" >/dev/null
cmake --build "$build"

"$wineserver" -k 2>/dev/null || true
rm -rf "$WINEPREFIX"
timeout 300 "$wine" wineboot -i >/dev/null 2>&1
# A crash outside the crash guard (a test of that) ends the process at once: Wine neither asks whether to debug it,
# which would want a display, nor starts a debugger, as the one named here does not exist.
aedebug='HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug'
timeout 60 "$wine" reg add "$aedebug" /v Auto /t REG_SZ /d 1 /f >/dev/null 2>&1
timeout 60 "$wine" reg add "$aedebug" /v Debugger /t REG_SZ /d no-debugger /f >/dev/null 2>&1

status=0
timeout 1200 ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 300 || status=$?
"$wineserver" -k 2>/dev/null || true
exit $status
