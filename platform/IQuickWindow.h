// SPDX-License-Identifier: MIT
// The quick window: a text field over a few result rows, shown above other windows for starting an entry by typing.
#pragma once

#include "platform/Types.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

// One result as the window shows it: the icon, the name and, dimmer, the path.
struct QuickRow {
    Icon icon;
    std::string name;
    std::string path;

    friend bool operator==(const QuickRow&, const QuickRow&) = default;
};

// What the user asked of the quick window by a key.
enum class QuickCommand {
    Previous,     // Up
    Next,         // Down, Tab
    Start,        // Enter
    StartNumber,  // Alt+1 .. Alt+9: `number` is 1 to 9
    ShowInDialog, // Ctrl+Enter
    Close,        // Escape
};

class IQuickWindowEvents {
public:
    virtual ~IQuickWindowEvents() = default;

    // The field's text as the user sees it, with the input method's text in composition, after every change.
    virtual void OnQuickTextChanged(std::string_view text) = 0;
    // `text` is the field's text as it stands at the key, in the same form.
    virtual void OnQuickCommand(QuickCommand command, std::size_t number, std::string_view text) = 0;
    // A row clicked or activated by the pointer.
    virtual void OnQuickRowActivated(std::size_t row, std::string_view text) = 0;
    // The window lost the keyboard focus to another window.
    virtual void OnQuickFocusLost() = 0;
    // A later start of the program asks for the window with `text` in its field.
    virtual void OnQuickOpenRequested(std::string_view text) = 0;
};

class IQuickWindow {
public:
    virtual ~IQuickWindow() = default;

    // Shows the window above the others with `text` in the field, the field focused; a shown window is brought
    // to the front again with its text replaced.
    virtual void Show(std::string_view text) = 0;
    virtual void Hide() = 0;
    virtual bool IsVisible() const = 0;
    // The rows below the field, with `chosen` marked; no rows and a non-empty `message` show that one line.
    virtual void SetRows(const std::vector<QuickRow>& rows, std::size_t chosen, std::string_view message) = 0;
    // A message box over the desktop, with the program's caption.
    virtual void ShowMessageBox(std::string_view text, MessageIcon icon) = 0;
};

} // namespace Platform
