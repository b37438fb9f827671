// SPDX-License-Identifier: MIT
#include "platform/qt/detail/PortalTrigger.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace Platform::detail {

namespace {

struct KeyName {
    std::string_view settings;
    std::string_view keysym;
};

// The settings' key names whose keysym name differs or that a trigger spells out; letters and digits are their
// lowercase keysyms, function keys their own names.
constexpr std::array kKeyNames{
    KeyName{"Space", "space"},
    KeyName{"Backspace", "BackSpace"},
    KeyName{"PageUp", "Page_Up"},
    KeyName{"PageDown", "Page_Down"},
};

bool SameLetters(std::string_view a, std::string_view b)
{
    return std::ranges::equal(a, b, [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

bool IsAsciiAlnum(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

std::string KeysymName(const std::string& key)
{
    if (key.size() == 1 && IsAsciiAlnum(key[0]))
        return std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(key[0]))));
    for (const KeyName& known : kKeyNames) {
        if (SameLetters(key, known.settings))
            return std::string(known.keysym);
    }
    return key;
}

std::string JoinModifiers(unsigned modifiers, const std::array<std::string_view, 4>& names)
{
    constexpr std::array kOrder{Hotkey::kCtrl, Hotkey::kAlt, Hotkey::kShift, Hotkey::kSuper};
    std::string text;
    for (size_t i = 0; i < kOrder.size(); ++i) {
        if (modifiers & kOrder[i]) {
            text += names[i];
            text += '+';
        }
    }
    return text;
}

} // namespace

std::string ToPortalTrigger(const Hotkey& key)
{
    return JoinModifiers(key.modifiers, {"CTRL", "ALT", "SHIFT", "LOGO"}) + KeysymName(key.key);
}

} // namespace Platform::detail
