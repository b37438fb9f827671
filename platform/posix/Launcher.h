// SPDX-License-Identifier: MIT
// Starting a shortcut on POSIX systems: its parameter string split into arguments, its program found and started.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform::Posix {

// Splits `parameters` by the shell's quoting rules with no expansion of any kind; space, tab and newline separate.
// Unbalanced quotes or a trailing lone backslash give the whole string as one argument (none when it is empty).
std::vector<std::string> SplitArguments(std::string_view parameters);

// The program `path` names: with a '/', the path itself; without, the first match in $PATH. Only a regular file
// this user may execute counts; empty when there is none.
std::string FindExecutable(std::string_view path);

// Starts `executable` (also argv[0]) with `arguments` in `folder` (the current directory when empty), detached in a
// new session, with default signal handling, an empty signal mask and none of our descriptors beyond 0, 1 and 2.
// False, with nothing started, when the folder cannot be entered or the program cannot be executed.
bool StartDetached(const std::string& executable, const std::vector<std::string>& arguments, std::string_view folder);

// Opens `path` as the shell does: a program is started with `parameters` in `folder`; a URL or an existing file
// or folder goes to `openWithDesktop`, whose answer is given. False for anything else and for an empty path.
bool OpenPath(std::string_view path, std::string_view parameters, std::string_view folder,
              const std::function<bool(const std::string& target)>& openWithDesktop);

} // namespace Platform::Posix
