// SPDX-License-Identifier: MIT
#include "platform/win32/Win32PopupMenu.h"

#include "platform/win32/Win32DialogWindow.h"
#include "platform/win32/Win32Text.h"

namespace Platform {

Win32PopupMenu::Win32PopupMenu() : m_menu(::CreatePopupMenu())
{}

Win32PopupMenu::~Win32PopupMenu()
{
    if (m_menu)
        DestroyMenu(m_menu);
}

bool Win32PopupMenu::AppendItem(uint16_t command, std::string_view text)
{
    return m_menu && AppendMenuW(m_menu, MF_STRING, command, Widen(text).c_str()) != FALSE;
}

uint16_t Win32PopupMenu::TrackAtPointer(IDialogWindow* owner)
{
    auto* window = dynamic_cast<Win32DialogWindow*>(owner);
    HWND ownerWindow = window ? window->Handle() : nullptr;
    POINT pointer{};
    GetCursorPos(&pointer);
    const BOOL chosen = TrackPopupMenu(m_menu, TPM_RETURNCMD, pointer.x, pointer.y, 0, ownerWindow, nullptr);
    // A menu of a window in the background closes properly only once its owner has had a message.
    if (ownerWindow)
        PostMessageW(ownerWindow, WM_NULL, 0, 0);
    return static_cast<uint16_t>(chosen);
}

} // namespace Platform
