// SPDX-License-Identifier: MIT
// The folder a start from the desktop works in, so that the record, the logs and the rest of what the program keeps
// beside its working folder land in a folder of its own rather than in the home folder.
#pragma once

#include <string>

namespace Platform::Posix {

// $XDG_DATA_HOME/quillrun, or $HOME/.local/share/quillrun when XDG_DATA_HOME is unset, empty or relative; the home
// folder comes from the password database when HOME is unset. Empty when there is no home folder at all.
std::string DesktopFolder(const char* xdgDataHome, const char* home);
std::string DesktopFolder();

// A base folder of the XDG rules: `xdgValue` (XDG_DATA_HOME, XDG_CONFIG_HOME) when it is absolute, else `belowHome`
// in the home folder, which comes from the password database when `home` is unset or relative. Empty when there is
// no home folder at all.
std::string XdgBaseFolder(const char* xdgValue, const char* home, const char* belowHome);

// What came of entering a folder: empty when the process works in it now, else why not.
struct [[nodiscard]] EnterResult {
    std::string error;
    explicit operator bool() const { return error.empty(); }
};

// Makes `folder` the process's current directory, making it and the folders above it (closed to other users) when
// missing. The folder itself must be a real directory of this user's, not a symbolic link; otherwise, or when it
// cannot be made or entered, the current directory stays as it was.
EnterResult EnterOwnFolder(const std::string& folder);

} // namespace Platform::Posix
