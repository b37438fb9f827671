// SPDX-License-Identifier: MIT
// The folder that a start from the Start-menu shortcut or at sign-in (--desktop) works in, so that the record, the
// logs and the rest of what the program keeps beside its working folder are the user's own and writable, wherever
// the program itself is installed.
#pragma once

#include <string>

namespace Platform {

// %LOCALAPPDATA%\Quillrun, from the system's known folder (not the environment); empty when it names none.
std::string DesktopFolder();

// Makes `folder` the process's current directory, making it when missing (the folder above it must exist). Empty
// when the process works in it now, else why not; the current directory then stays as it was.
std::string EnterDesktopFolder(const std::string& folder);

} // namespace Platform
