// SPDX-License-Identifier: MIT
// A hidden window that only receives messages, on the thread that made it: where the port's timers fire and where
// work done on another thread is handed back to the program's own thread (PostMessageW to Handle()).
#pragma once

#include "platform/win32/Win32Api.h"

#include <functional>

namespace Platform {

class Win32MessageWindow {
public:
    // `handle` answers each message sent or posted to the window, except those it gives back false for.
    explicit Win32MessageWindow(std::function<bool(UINT message, WPARAM wParam, LPARAM lParam)> handle);
    ~Win32MessageWindow();
    Win32MessageWindow(const Win32MessageWindow&) = delete;
    Win32MessageWindow& operator=(const Win32MessageWindow&) = delete;

    // Null when the window could not be made.
    HWND Handle() const { return m_window; }

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    std::function<bool(UINT, WPARAM, LPARAM)> m_handle;
    HWND m_window = nullptr;
};

} // namespace Platform
