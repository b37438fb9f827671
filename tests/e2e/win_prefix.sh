# SPDX-License-Identifier: MIT
# What a Windows end-to-end script needs to run the program under Wine, sourced after tests/e2e/preamble.sh:
# a private Wine prefix in "$work/prefix" with the ko_KR.UTF-8 locale (code page 949), Wine's own window decorations
# (a bare Xvfb has no window manager), no crash debugger, and every wine call under a time-out; the prefix's
# processes end with the script.
#   w SECONDS PROGRAM ARGS...   runs a Windows program under wine with a time-out
#   winpath PATH                the Windows form (Z:\...) of a Linux path
#   make_prefix                 makes the prefix (wineboot and the registry settings)
# With $probe_exe set (tests/e2e/win32/quillrun_win_probe.exe), the program's windows as another program sees them:
#   probe ARGS...               the probe's output (see probe.cpp), with Linux line ends
#   window_visible [1|0]        the main window is shown (1, the default) or there and hidden (0)
#   window_hidden
#   click_control ID            a click on the middle of control ID of the main window (click_at X Y: at a point)
#   field_is ID TEXT            control ID holds TEXT
#   list_is TEXT                the shortcut list holds TEXT's lines
#   question_shown, question_gone   the program's question box is over its window, or not
# Environment: QUILLRUN_WINE, the wine64 program (default: wine64 on PATH, else /usr/lib/wine/wine64).
wine=${QUILLRUN_WINE:-$(command -v wine64 || echo /usr/lib/wine/wine64)}
wineserver=$(dirname "$wine")/wineserver
[ -x "$wineserver" ] || wineserver=$(command -v wineserver || echo wineserver)
[ -e "$wine" ] || fail "missing $wine"
locale -a | grep -qix 'ko_KR\.utf-\?8' || fail "the ko_KR.UTF-8 locale is not generated (Wine would use code page 1252)"

export LANG=ko_KR.UTF-8 LC_ALL=ko_KR.UTF-8
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEARCH=win64
# No crash debugger (a crash would wait on its dialog), no .NET or HTML engine installers.
export WINEDLLOVERRIDES="winedbg.exe=d;mscoree=d;mshtml=d"
trap 'WINEPREFIX="$work/prefix" timeout 20 "$wineserver" -k 2>/dev/null || true; e2e_cleanup' EXIT

w() { local limit=$1; shift; timeout -k 5 "$limit" "$wine" "$@"; }
winpath() { local path=${1//\//\\}; printf 'Z:%s' "$path"; }
make_prefix() {
    w 180 wineboot --init >/dev/null 2>&1 || fail "wineboot failed"
    cat >"$work/settings.reg" <<'REG'
REGEDIT4

[HKEY_CURRENT_USER\Software\Wine\X11 Driver]
"Decorated"="N"

[HKEY_CURRENT_USER\Software\Wine\WineDbg]
"ShowCrashDialog"=dword:00000000

[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\AeDebug]
"Auto"="1"
"Debugger"=""
REG
    w 60 regedit /S "$(winpath "$work/settings.reg")" || fail "the registry settings were not taken"
}

probe() { w 30 "$probe_exe" "$@" | tr -d '\r'; }
window_visible() { [ "$(probe window 2>/dev/null | awk '$1 == "visible" { print $2 }')" = "${1:-1}" ]; }
window_hidden() { window_visible 0; }
center_of() { probe rect "$1" | awk '{ printf "%d %d\n", ($1 + $3) / 2, ($2 + $4) / 2 }'; }
click_at() { xdotool mousemove --sync "$1" "$2" click "${3:-1}"; }
click_control() { click_at $(center_of "$1"); }
field_is() { probe window | grep -qxF "control $1 $2"; }
list_is() { [ "$(probe list 1010)" = "$1" ]; }
question_shown() { probe question >/dev/null 2>&1; }
question_gone() { ! question_shown; }
