// SPDX-License-Identifier: MIT
// The program's desktop-wide key on Windows: RegisterHotKey on a hidden message-only window of its own, whose
// WM_HOTKEY messages arrive through whatever message loop runs on the thread that made it.
#pragma once

#include "platform/IGlobalHotkey.h"

#include "platform/win32/Win32Api.h"
#include "platform/win32/Win32MessageWindow.h"

#include <string_view>

namespace Platform {

// The virtual-key code of a key named as the settings name it (letters and digits in either case, "Space", "Tab",
// "Return" or "Enter", "Escape", "F1" to "F24", the arrows and the editing keys); 0 for a name it does not know.
UINT VirtualKeyOf(std::string_view keyName);
// RegisterHotKey's modifier flags for Hotkey::Modifier flags, MOD_NOREPEAT included.
UINT HotkeyModifierFlags(unsigned modifiers);

class Win32GlobalHotkey : public IGlobalHotkey {
public:
    // Makes the hidden window on the calling thread; Handle() is null when none could be made.
    Win32GlobalHotkey();
    ~Win32GlobalHotkey() override;
    Win32GlobalHotkey(const Win32GlobalHotkey&) = delete;
    Win32GlobalHotkey& operator=(const Win32GlobalHotkey&) = delete;

    // Answers at once: Bound; Taken when another program (or this one) holds the key (error 1409), with the
    // system's text; Failed for a key with no virtual-key code or any other refusal.
    void Bind(const Hotkey& key, std::function<void()> pressed,
              std::function<void(const HotkeyStatus&)> settled) override;
    void Unbind() override;

    HWND Handle() const { return m_window.Handle(); }

private:
    bool OnMessage(UINT message, WPARAM wParam);
    void OnHotkey();
    void OnReleaseCheck();
    void StopReleaseCheck();

    Win32MessageWindow m_window;
    int m_hotkeyId = 0; // of the key registered last
    bool m_registered = false;
    UINT m_virtualKey = 0;
    // Set by a press until the key is seen up again: the presses the system repeats while the key is held down
    // are not passed on, whatever it makes of MOD_NOREPEAT (Wine ignores it).
    bool m_held = false;
    std::function<void()> m_pressed;
};

} // namespace Platform
