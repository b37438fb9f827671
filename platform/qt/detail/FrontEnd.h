// SPDX-License-Identifier: MIT
// The Qt front end as a module of its own, loaded only by a start that shows the window or needs the desktop's
// opener: a start that hands over to a running copy, or only prints the list, never loads Qt and its libraries.
#pragma once

#include "platform/IShell.h"
#include "platform/posix/PosixInstanceRegistry.h"

#include <memory>
#include <optional>
#include <string>

namespace Platform::Detail {

// Runs the main dialog, keeping the lock that `looked` took; `warning`, when not empty, is shown first; with
// `findText`, the dialog starts in the tray and the quick window shows that text; `hidden` starts it in the tray
// alone. Gives the exit status; when the module cannot be loaded, says why on standard error and gives 1.
int RunQtDialog(int& argc, char** argv, PosixInstanceRegistry& looked, const std::string& warning,
                const std::optional<std::string>& findText = std::nullopt, bool hidden = false);
// The desktop's shell for a start that runs one entry; null, said on standard error, when the module cannot load.
std::unique_ptr<IShell> LoadQtShell(int& argc, char** argv);

// The module's entries, by the names it exports them under.
// `findText` is null for none.
using RunDialogEntry = int(int* argc, char** argv, PosixInstanceRegistry* looked, const char* warning,
                           const char* findText, bool hidden);
using CreateShellEntry = IShell*(int* argc, char** argv);
inline constexpr const char* kRunDialogEntry = "QuillrunRunDialog";
inline constexpr const char* kCreateShellEntry = "QuillrunCreateShell";

} // namespace Platform::Detail
