// SPDX-License-Identifier: MIT
// A popup menu of the system, shown at the mouse pointer with TrackPopupMenu, which returns the chosen command.
#pragma once

#include "platform/IPopupMenu.h"

#include "platform/win32/Win32Api.h"

namespace Platform {

class Win32PopupMenu : public IPopupMenu {
public:
    Win32PopupMenu();
    ~Win32PopupMenu() override;
    Win32PopupMenu(const Win32PopupMenu&) = delete;
    Win32PopupMenu& operator=(const Win32PopupMenu&) = delete;

    bool AppendItem(uint16_t command, std::string_view text) override;
    uint16_t TrackAtPointer(IDialogWindow* owner) override;

    HMENU Handle() const { return m_menu; }

private:
    HMENU m_menu;
};

} // namespace Platform
