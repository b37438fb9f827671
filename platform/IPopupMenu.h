// SPDX-License-Identifier: MIT
// A popup menu of text items, each with a command number, shown at the mouse pointer.
#pragma once

#include "platform/IDialogWindow.h"

#include <cstdint>
#include <string_view>

namespace Platform {

class IPopupMenu {
public:
    virtual ~IPopupMenu() = default;

    // Appends an item; '&' marks its access key. False when it could not be appended.
    virtual bool AppendItem(uint16_t command, std::string_view text) = 0;
    // Shows the menu at the mouse pointer over `owner` and waits for the user: the chosen item's number, or 0
    // when the menu was dismissed.
    virtual uint16_t TrackAtPointer(IDialogWindow* owner) = 0;
};

} // namespace Platform
