// SPDX-License-Identifier: MIT
#include "platform/win32/Win32GlobalHotkey.h"

#include "app/HotkeyText.h"
#include "vorn/SystemError.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace Platform {

namespace {

constexpr UINT_PTR kReleaseTimer = 1;
// How often a key held down is looked at until it is let go: well below the time between a release and the next
// press that a hand can make.
constexpr UINT kReleaseCheckMilliseconds = 20;
// The ids RegisterHotKey leaves to programs.
constexpr int kLastHotkeyId = 0xBFFF;

struct NamedKey {
    std::string_view name;
    UINT virtualKey;
};

// Besides the keys' usual names, the X keysym names that the settings may hold ("Prior", "Page_Up", "BackSpace").
constexpr std::array kNamedKeys{
    NamedKey{"Space", VK_SPACE},    NamedKey{"Tab", VK_TAB},        NamedKey{"Return", VK_RETURN},
    NamedKey{"Enter", VK_RETURN},   NamedKey{"Escape", VK_ESCAPE},  NamedKey{"Esc", VK_ESCAPE},
    NamedKey{"BackSpace", VK_BACK}, NamedKey{"Insert", VK_INSERT},  NamedKey{"Delete", VK_DELETE},
    NamedKey{"Home", VK_HOME},      NamedKey{"End", VK_END},        NamedKey{"PageUp", VK_PRIOR},
    NamedKey{"Page_Up", VK_PRIOR},  NamedKey{"Prior", VK_PRIOR},    NamedKey{"PageDown", VK_NEXT},
    NamedKey{"Page_Down", VK_NEXT}, NamedKey{"Next", VK_NEXT},      NamedKey{"Left", VK_LEFT},
    NamedKey{"Right", VK_RIGHT},    NamedKey{"Up", VK_UP},          NamedKey{"Down", VK_DOWN},
    NamedKey{"Pause", VK_PAUSE},    NamedKey{"Print", VK_SNAPSHOT},
};

// Key names are ASCII: compared without regard to case and to the locale.
char AsciiUpper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool SameAsciiText(std::string_view left, std::string_view right)
{
    return std::equal(left.begin(), left.end(), right.begin(), right.end(),
                      [](char a, char b) { return AsciiUpper(a) == AsciiUpper(b); });
}

} // namespace

UINT VirtualKeyOf(std::string_view keyName)
{
    if (keyName.size() == 1) {
        // The letters' and digits' codes are their upper-case ASCII characters.
        const char character = AsciiUpper(keyName[0]);
        if ((character >= 'A' && character <= 'Z') || (character >= '0' && character <= '9'))
            return static_cast<UINT>(character);
    }
    if (keyName.size() >= 2 && (keyName[0] == 'F' || keyName[0] == 'f') && keyName[1] != '0') {
        unsigned number = 0;
        const char* end = keyName.data() + keyName.size();
        const auto [last, error] = std::from_chars(keyName.data() + 1, end, number);
        if (error == std::errc() && last == end && number >= 1 && number <= 24)
            return VK_F1 + number - 1;
    }
    for (const NamedKey& named : kNamedKeys)
        if (SameAsciiText(named.name, keyName))
            return named.virtualKey;
    return 0;
}

UINT HotkeyModifierFlags(unsigned modifiers)
{
    UINT flags = MOD_NOREPEAT;
    if (modifiers & Hotkey::kCtrl)
        flags |= MOD_CONTROL;
    if (modifiers & Hotkey::kAlt)
        flags |= MOD_ALT;
    if (modifiers & Hotkey::kShift)
        flags |= MOD_SHIFT;
    if (modifiers & Hotkey::kSuper)
        flags |= MOD_WIN;
    return flags;
}

Win32GlobalHotkey::Win32GlobalHotkey()
    : m_window([this](UINT message, WPARAM wParam, LPARAM) { return OnMessage(message, wParam); })
{}

Win32GlobalHotkey::~Win32GlobalHotkey()
{
    Unbind();
}

void Win32GlobalHotkey::Bind(const Hotkey& key, std::function<void()> pressed,
                             std::function<void(const HotkeyStatus&)> settled)
{
    Unbind();
    HotkeyStatus status;
    status.key = FormatHotkey(key);
    const UINT virtualKey = VirtualKeyOf(key.key);
    if (!virtualKey) {
        status.reason = "unknown key name \"" + key.key + "\"";
    } else if (!m_window.Handle()) {
        status.reason = "no window to receive the key";
    } else {
        // A new id for each key, so that a press of an earlier key still in the queue is told apart.
        m_hotkeyId = m_hotkeyId % kLastHotkeyId + 1;
        if (RegisterHotKey(m_window.Handle(), m_hotkeyId, HotkeyModifierFlags(key.modifiers), virtualKey)) {
            m_registered = true;
            m_virtualKey = virtualKey;
            m_pressed = std::move(pressed);
            status.state = HotkeyStatus::State::Bound;
        } else {
            const DWORD error = GetLastError();
            status.state =
                error == ERROR_HOTKEY_ALREADY_REGISTERED ? HotkeyStatus::State::Taken : HotkeyStatus::State::Failed;
            status.reason = Vorn::SystemErrorText(static_cast<int>(error));
        }
    }
    if (settled)
        settled(status);
}

void Win32GlobalHotkey::Unbind()
{
    StopReleaseCheck();
    if (m_registered)
        UnregisterHotKey(m_window.Handle(), m_hotkeyId);
    m_registered = false;
    m_virtualKey = 0;
    m_pressed = nullptr;
}

bool Win32GlobalHotkey::OnMessage(UINT message, WPARAM wParam)
{
    if (message == WM_HOTKEY && m_registered && wParam == static_cast<WPARAM>(m_hotkeyId)) {
        OnHotkey();
        return true;
    }
    if (message == WM_TIMER && wParam == kReleaseTimer) {
        OnReleaseCheck();
        return true;
    }
    return false;
}

void Win32GlobalHotkey::OnHotkey()
{
    if (m_held)
        return;
    m_held = true;
    SetTimer(m_window.Handle(), kReleaseTimer, kReleaseCheckMilliseconds, nullptr);
    // A copy: the call may bind another key or end this object.
    const std::function<void()> pressed = m_pressed;
    if (pressed)
        pressed();
}

void Win32GlobalHotkey::OnReleaseCheck()
{
    if (m_held && (GetAsyncKeyState(static_cast<int>(m_virtualKey)) & 0x8000))
        return;
    StopReleaseCheck();
}

void Win32GlobalHotkey::StopReleaseCheck()
{
    if (m_held && m_window.Handle())
        KillTimer(m_window.Handle(), kReleaseTimer);
    m_held = false;
}

} // namespace Platform
