// SPDX-License-Identifier: MIT
// Starting a shortcut on POSIX systems: its parameter string split into arguments, its program found and started.
#pragma once

#include "platform/IShell.h"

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
// When the folder cannot be entered or the program cannot be executed, nothing is started and the result says
// which of the two failed, with strerror's text in the locale's language.
OpenResult StartDetached(const std::string& executable, const std::vector<std::string>& arguments,
                         std::string_view folder);

// Opens `path` as the shell does: a program is started with `parameters` in `folder`; a URL or any other existing
// file or folder goes to `openWithDesktop`, whose false means that the desktop has no opener for it. A file with
// the execute bit that is no program this system runs (neither an ELF image nor a "#!" script, or a format the
// kernel refuses) is a document like any other: lists shared with Windows live on file systems where every file
// has the bit.
OpenResult OpenPath(std::string_view path, std::string_view parameters, std::string_view folder,
                    const std::function<bool(const std::string& target)>& openWithDesktop);

} // namespace Platform::Posix
