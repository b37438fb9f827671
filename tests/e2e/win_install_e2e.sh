#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Windows installer and zip under Wine, in a fresh prefix, on a virtual display with a tray host (trayer):
#  - a silent per-user install (/S /CurrentUser) puts the program into %LOCALAPPDATA%\Programs\Quillrun, beside a
#    Start-menu folder that the user had made already; the shortcut (read as the shell reads it) starts the program
#    with --desktop in %LOCALAPPDATA%\Quillrun, which is made; the list of programs' entry holds the name, version,
#    publisher, icon, size and both uninstall commands; the start at sign-in (the Run value) names the program with
#    --desktop --hidden;
#  - the installed program, started from the shortcut's target in its working folder, takes an entry;
#  - the installer run again while that copy runs asks it to end through its own Exit: the copy asks whether to save
#    the entry, saves it when told to (the list and the record in %LOCALAPPDATA%\Quillrun), ends, and the install
#    completes, whole; the start at sign-in that the user had turned off meanwhile stays off;
#  - started as the Run value starts it (from System32), the program is hidden in the tray with the saved list; a
#    second start brings the window back;
#  - a silent uninstall while the program runs ends it and removes the program, its shortcut, its sign-in start and
#    its entry, and leaves the user's list, record and the user's own file in the Start-menu folder;
#  - run elevated (as Wine runs every program), a silent install is for all users (Program Files, the machine's list
#    of programs, the common Start menu), and its silent uninstall removes it;
#  - the zip unpacked and its program started in its folder works with the files beside it.
# Usage: win_install_e2e.sh BUILD_DIR VERSION [SCREENSHOT_DIR]
#   BUILD_DIR: the mingw-w64 build, after cpack (Quillrun-VERSION-win64-setup.exe, Quillrun-VERSION-win64.zip,
#              tests/e2e/win32/quillrun_win_{probe,shortcut,record_args}.exe)
# Environment: QUILLRUN_WINE, the wine64 program (default: wine64 on PATH, else /usr/lib/wine/wine64).
set -euo pipefail
build=$(cd "$1" && pwd)
version=$2
shots=${3:-$build/tests/e2e/win32/screenshots/install}

here=$(cd "$(dirname "$0")" && pwd)
. "$here/preamble.sh"
. "$here/win_prefix.sh"

setup=$build/Quillrun-$version-win64-setup.exe
zip=$build/Quillrun-$version-win64.zip
probe_exe=$build/tests/e2e/win32/quillrun_win_probe.exe
shortcut_exe=$build/tests/e2e/win32/quillrun_win_shortcut.exe
record_exe=$build/tests/e2e/win32/quillrun_win_record_args.exe
for file in "$setup" "$zip" "$probe_exe" "$shortcut_exe" "$record_exe"; do
    [ -e "$file" ] || fail "missing $file (cpack in $build makes the packages)"
done
mkdir -p "$shots"
rm -f "$shots/"*.png

# A Windows path in the prefix as a Linux one.
unix_path() { w 30 winepath -u "$1" 2>/dev/null | tr -d '\r'; }
# A registry value's data as `reg query` shows it; status 1 when there is none.
reg_value() { # key value
    local out
    out=$(w 30 reg query "$1" /v "$2" 2>/dev/null | tr -d '\r') || return 1
    awk -v name="$2" '$1 == name { sub(/^ *[^ ]+ +[^ ]+ +/, ""); print; found = 1 } END { exit !found }' <<<"$out"
}
expect_value() { # key value data
    local actual
    actual=$(reg_value "$1" "$2") || fail "no value $2 under $1"
    [ "$actual" = "$3" ] || fail "$1 $2 is '$actual', not '$3'"
}
no_key() { ! w 30 reg query "$1" >/dev/null 2>&1; }
running() { ps -o stat= -p "$1" 2>/dev/null | grep -qv Z; }
ended() { ! running "$1"; }
gone() { [ ! -e "$1" ]; }
# Adds an entry through the main window as the user types it.
add_entry() { # name path
    click_control 1000
    xdotool type --delay 20 "$2"
    click_control 1012
    xdotool type --delay 20 "$1"
    click_control 1011
    wait_for 10 list_has "$1" || fail "Add did not put \"$1\" into the list: $(probe list 1010)"
}
list_has() { probe list 1010 | grep -qxF "$1"; }
# The recorded list path of the record in FOLDER/CFG/Config.dat (the path after the two length bytes).
recorded_list() { tail -c +3 "$1/CFG/Config.dat" | tr -d '\0'; }

started=$SECONDS
start_tray
make_prefix
echo "prefix ready after $((SECONDS - started)) s"

local_app_data=$(w 30 cmd /c 'echo %LOCALAPPDATA%' | tr -d '\r')
app_data=$(w 30 cmd /c 'echo %APPDATA%' | tr -d '\r')
[ -n "$local_app_data" ] && [ -n "$app_data" ] || fail "the prefix names no application data folders"
install_dir="$local_app_data\\Programs\\Quillrun"
user_folder="$local_app_data\\Quillrun"
menu_folder="$app_data\\Microsoft\\Windows\\Start Menu\\Programs\\Quillrun"
install_unix=$(unix_path "$install_dir")
user_unix=$(unix_path "$user_folder")
menu_unix=$(unix_path "$menu_folder")
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quillrun'
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
exe="$install_dir\\Quillrun.exe"
uninstaller="$install_dir\\Uninstall.exe"

# --- A Start-menu folder of that name is there already, with a file of the user's.
mkdir -p "$menu_unix"
echo "the user's own" >"$menu_unix/notes.txt"

# --- A silent per-user install.
w 120 "$setup" /S /CurrentUser || fail "the silent per-user install failed (status $?)"
for file in Quillrun.exe Uninstall.exe copyright.txt; do
    [ -f "$install_unix/$file" ] || fail "the install lacks $file in $install_unix: $(ls "$install_unix" 2>&1)"
done
[ -d "$user_unix" ] || fail "the install did not make the user's folder $user_folder"
[ -f "$menu_unix/notes.txt" ] || fail "the install took the user's file from the Start-menu folder"

# --- The shortcut, as the shell reads it.
w 30 "$shortcut_exe" "$menu_folder\\Quillrun.lnk" | tr -d '\r' >"$work/shortcut.txt" ||
    fail "no shortcut $menu_folder\\Quillrun.lnk: $(ls "$menu_unix")"
expected_shortcut="target $exe
arguments --desktop
folder $user_folder
icon $exe,0"
[ "$(cat "$work/shortcut.txt")" = "$expected_shortcut" ] || fail "the shortcut reads:
$(cat "$work/shortcut.txt")
instead of:
$expected_shortcut"

# --- The list of programs' entry and the start at sign-in.
expect_value "$uninstall_key" DisplayName Quillrun
expect_value "$uninstall_key" DisplayVersion "$version"
expect_value "$uninstall_key" Publisher "The Quillrun developers"
expect_value "$uninstall_key" DisplayIcon "$exe,0"
expect_value "$uninstall_key" InstallLocation "$install_dir"
expect_value "$uninstall_key" UninstallString "\"$uninstaller\""
expect_value "$uninstall_key" QuietUninstallString "\"$uninstaller\" /S"
size=$(reg_value "$uninstall_key" EstimatedSize) || fail "no EstimatedSize"
# In KiB: the program is between 100 KiB and 100 MiB.
[[ $size =~ ^0x[0-9a-f]+$ ]] && ((size > 100 && size < 102400)) || fail "EstimatedSize is $size"
run_value="\"$exe\" --desktop --hidden"
expect_value "$run_key" Quillrun "$run_value"

# --- The installed program, started as the shell starts the shortcut, takes an entry.
cp "$record_exe" "$work/record_args.exe"
target=$(sed -n 's/^target //p' "$work/shortcut.txt")
read -ra arguments < <(sed -n 's/^arguments //p' "$work/shortcut.txt")
(cd "$(unix_path "$(sed -n 's/^folder //p' "$work/shortcut.txt")")" && w 300 "$target" "${arguments[@]}") &
first=$!
track "$first"
wait_for 60 window_visible || fail "the installed program showed no window"
x_window=$(visible_window Quillrun)
[ -z "$x_window" ] || import -window "$x_window" -frame "$shots/installed-program.png" || true
add_entry recorder "$(winpath "$work/record_args.exe")"

# --- The installer again while the copy runs: the copy is asked to end, asks about the entry, saves it, ends. The
# user had turned the start at sign-in off meanwhile (as the program's own switch removes it): it stays off.
w 30 reg delete "$run_key" /v Quillrun /f >/dev/null 2>&1 || fail "the Run value could not be removed"
w 180 "$setup" /S /CurrentUser &
reinstall=$!
track "$reinstall"
wait_for 30 question_shown || fail "the installer did not ask the running copy to end (no question shown)"
import -window root "$shots/asked-by-the-installer.png" || true
expected_question=$'바로가기 목록이 아직 파일로 저장되지 않았습니다.\n종료하기 전에 저장하시겠습니까?'
[ "$(probe question)" = "$expected_question" ] || fail "the question reads: $(probe question)"
running "$reinstall" || fail "the installer did not wait for the running copy"
probe answer 6 || fail "the question's Yes could not be chosen"
wait_for 30 probe save "$user_folder\\list.xml" || fail "Yes showed no save dialog"
status=0
wait_for 60 ended "$first" || fail "the copy did not end after its list was saved"
wait "$first" || status=$?
[ "$status" -eq 0 ] || fail "the copy ended with status $status"
status=0
wait "$reinstall" || status=$?
[ "$status" -eq 0 ] || fail "the install over the running copy ended with status $status"
list_unix=$user_unix/list.xml
grep -q 'Name = "recorder"' "$list_unix" || fail "the list was not saved with the entry: $(find "$user_unix")"
[ "$(recorded_list "$user_unix")" = "$user_folder\\list.xml" ] ||
    fail "the record in $user_folder\\CFG names '$(recorded_list "$user_unix" 2>&1)', not the saved list"
[ -f "$install_unix/Quillrun.exe" ] && [ -f "$install_unix/Uninstall.exe" ] || fail "the second install is not whole"
expect_value "$uninstall_key" InstallLocation "$install_dir"
! reg_value "$run_key" Quillrun >/dev/null || fail "the second install turned the start at sign-in on again"
[ "$(ls "$menu_unix" | sort | paste -sd ' ')" = "Quillrun.lnk notes.txt" ] ||
    fail "the Start-menu folder holds: $(ls "$menu_unix")"

# --- Started as the Run value starts it, from the system's folder: hidden in the tray, with the saved list.
[[ $run_value =~ ^\"([^\"]+)\"\ (.*)$ ]] || fail "the Run value does not quote its program: $run_value"
run_program=${BASH_REMATCH[1]}
read -ra arguments <<<"${BASH_REMATCH[2]}"
system_unix=$(unix_path 'C:\windows\system32')
(cd "$system_unix" && w 300 "$run_program" "${arguments[@]}") &
first=$!
track "$first"
wait_for 60 icon_count_is 1 || fail "a start at sign-in put no icon into the tray"
window_hidden || fail "a start at sign-in showed the window"
import -window "$panel" "$shots/signed-in-tray-icon.png" || true
(cd "$system_unix" && w 60 "$install_unix/Quillrun.exe" --desktop) || fail "a second start did not end by itself"
wait_for 15 window_visible || fail "a second start did not bring back the window of the start at sign-in"
wait_for 15 icon_count_is 0 || fail "the icon stayed after a second start"
list_is recorder || fail "the start at sign-in did not load the saved list: $(probe list 1010)"
[ ! -e "$system_unix/CFG" ] || fail "the start at sign-in kept its files in System32"

# --- A silent uninstall while the program runs, after the start at sign-in was turned on again (as the program's own
# switch writes it).
w 30 reg add "$run_key" /v Quillrun /t REG_SZ /d "$run_value" /f >/dev/null 2>&1 || fail "the Run value could not be set"
w 60 "$uninstaller" /S || fail "the silent uninstall did not start"
wait_for 60 ended "$first" || fail "the uninstall did not end the running program"
status=0
wait "$first" || status=$?
[ "$status" -eq 0 ] || fail "the program ended with status $status during the uninstall"
wait_for 60 gone "$install_unix" || fail "the uninstall left $install_unix: $(ls "$install_unix")"
[ ! -e "$menu_unix/Quillrun.lnk" ] || fail "the uninstall left the shortcut"
[ "$(ls "$menu_unix")" = notes.txt ] || fail "the uninstall did not leave the user's file alone: $(ls "$menu_unix")"
no_key "$uninstall_key" || fail "the uninstall left the list of programs' entry"
! reg_value "$run_key" Quillrun >/dev/null || fail "the uninstall left the start at sign-in"
[ -f "$list_unix" ] && [ -f "$user_unix/CFG/Config.dat" ] || fail "the uninstall took the user's files: $(find "$user_unix")"

# --- Elevated, as Wine runs every program: for all users.
all_dir='C:\Program Files\Quillrun'
all_unix=$(unix_path "$all_dir")
all_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quillrun'
w 120 "$setup" /S || fail "the silent install for all users failed"
[ -f "$all_unix/Quillrun.exe" ] || fail "the elevated install did not go into Program Files"
expect_value "$all_key" QuietUninstallString "\"$all_dir\\Uninstall.exe\" /S"
no_key "$uninstall_key" || fail "the install for all users wrote the user's list of programs"
common_menu=$(w 30 cmd /c 'echo %ProgramData%' | tr -d '\r')'\Microsoft\Windows\Start Menu\Programs\Quillrun'
w 30 "$shortcut_exe" "$common_menu\\Quillrun.lnk" | tr -d '\r' >"$work/shortcut.txt" || fail "no common shortcut"
grep -qxF "target $all_dir\\Quillrun.exe" "$work/shortcut.txt" && grep -qxF "arguments --desktop" "$work/shortcut.txt" ||
    fail "the common shortcut reads: $(cat "$work/shortcut.txt")"
w 60 "$all_dir\\Uninstall.exe" /S || fail "the silent uninstall for all users did not start"
wait_for 60 gone "$all_unix" || fail "the uninstall for all users left $all_unix"
no_key "$all_key" || fail "the uninstall for all users left its entry"
[ ! -e "$(unix_path "$common_menu")" ] || fail "the uninstall for all users left its Start-menu folder"

# --- The zip: unpacked, its program works with the files beside it, whatever the user's folder holds.
mkdir -p "$work/portable"
unzip -q "$zip" -d "$work/portable" || fail "the zip did not unpack"
portable="$work/portable/Quillrun-$version-win64"
[ -f "$portable/Quillrun.exe" ] || fail "the zip holds no Quillrun-$version-win64/Quillrun.exe: $(ls -R "$work/portable")"
printf '<?xml version="1.0" encoding="euc-kr"?>\r\n<ShortCutList>\r\n\t<ShortCut Path = "C:\\Tools\\p.exe" Folder = "C:\\Tools\\" Name = "portable" Parameter = ""/>\r\n</ShortCutList>\r\n' \
    >"$portable/list.xml"
write_record "$portable" "$(winpath "$portable/list.xml")"
(cd "$portable" && w 300 "$portable/Quillrun.exe") &
first=$!
track "$first"
wait_for 60 window_visible || fail "the program of the zip showed no window"
list_is portable || fail "the program of the zip did not load the list beside it: $(probe list 1010)"
add_entry beside "$(winpath "$work/record_args.exe")"
wait_for 10 grep -q 'Name = "beside"' "$portable/list.xml" || fail "the program of the zip did not write its list"
grep -q 'Name = "beside"' "$list_unix" && fail "the program of the zip wrote the installed program's list"

echo "win32 install e2e passed in $((SECONDS - started)) s; screenshots in $shots"
