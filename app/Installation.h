// SPDX-License-Identifier: MIT
// What the Windows installer and the program agree on: the start at sign-in that the installer's option writes and
// the program's own switch writes and removes, the Start-menu shortcut's arguments, and how a running copy is asked
// to end. The build hands these values to the installer's script (cmake/WindowsPackage.cmake reads them here).
#pragma once

#include <string>
#include <string_view>

// The per-user key whose values Windows starts at sign-in, below HKEY_CURRENT_USER.
inline constexpr std::string_view kSignInKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
// The program's value under that key.
inline constexpr std::string_view kSignInValueName = "Quillrun";
// What follows the program's quoted path in that value: started hidden in the tray, working in the user's own folder.
inline constexpr std::string_view kSignInArguments = "--desktop --hidden";
// The Start-menu shortcut's arguments: the user's own folder, whatever the shortcut's working folder.
inline constexpr std::string_view kShortcutArguments = "--desktop";
// The tray menu's Exit as a WM_COMMAND to the main window: the installer posts it to a running copy, which then
// ends as that item ends it, asking first about a list that no file holds.
inline constexpr unsigned kExitCommand = 1524;

// The value's command line for the program at `programPath`.
std::string SignInCommandLine(std::string_view programPath);
