// SPDX-License-Identifier: MIT
// What the program asks of the window system's file and folder dialogs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Platform {

struct FileDialogOptions {
    bool open = true;             // an open dialog; a save dialog otherwise
    std::string defaultExtension; // added to a typed file name without one
    std::string filter;           // "Name(*.ext)|*.ext|...||": pairs of a shown name and its patterns
    std::string initialFolder;    // empty: the window system chooses
    bool overwritePrompt = false; // ask before a save replaces a file
};

struct FileDialogResult {
    std::string path;     // the chosen file's full path
    std::string fileName; // its name alone
};

// The folder dialog while it runs, as its callback sees it.
class IFolderDialog {
public:
    virtual ~IFolderDialog() = default;
    virtual void SetSelection(std::string_view folder) = 0;
};

// Told the folder dialog's events; `data` is what the program passed with the request.
using BrowseCallback = int (*)(IFolderDialog& dialog, unsigned message, std::intptr_t param, const void* data);

// The folder dialog's callback event once it is ready to show.
inline constexpr unsigned kBffmInitialized = 1;

} // namespace Platform
