// SPDX-License-Identifier: MIT
#include "platform/qt/detail/PortalTrigger.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace Platform::detail {

namespace {

struct KeyName {
    std::string_view settings;
    std::string_view keysym;
};

// Keys whose settings name is not their keysym name, and the other keys the settings name. The first row of a key
// gives its keysym name; later rows are aliases desktops are known to print.
constexpr std::array kKeyNames{
    KeyName{"Space", "space"},    KeyName{"Backspace", "BackSpace"},
    KeyName{"PageUp", "Page_Up"}, KeyName{"PageDown", "Page_Down"},
    KeyName{"Return", "Return"},  KeyName{"Tab", "Tab"},
    KeyName{"Escape", "Escape"},  KeyName{"Delete", "Delete"},
    KeyName{"Insert", "Insert"},  KeyName{"Home", "Home"},
    KeyName{"End", "End"},        KeyName{"Left", "Left"},
    KeyName{"Right", "Right"},    KeyName{"Up", "Up"},
    KeyName{"Down", "Down"},      KeyName{"Print", "Print"},
    KeyName{"Pause", "Pause"},    KeyName{"Menu", "Menu"},
    KeyName{"PageUp", "Prior"},   KeyName{"PageDown", "Next"},
    KeyName{"Return", "Enter"},   KeyName{"Escape", "Esc"},
    KeyName{"Delete", "Del"},     KeyName{"Insert", "Ins"},
};

struct ModifierName {
    std::string_view name;
    unsigned modifier;
};

constexpr std::array kModifierNames{
    ModifierName{"ctrl", Hotkey::kCtrl},    ModifierName{"control", Hotkey::kCtrl},
    ModifierName{"primary", Hotkey::kCtrl}, ModifierName{"alt", Hotkey::kAlt},
    ModifierName{"mod1", Hotkey::kAlt},     ModifierName{"shift", Hotkey::kShift},
    ModifierName{"logo", Hotkey::kSuper},   ModifierName{"super", Hotkey::kSuper},
    ModifierName{"meta", Hotkey::kSuper},   ModifierName{"mod4", Hotkey::kSuper},
};

bool SameLetters(std::string_view a, std::string_view b)
{
    return std::ranges::equal(a, b, [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

bool IsAsciiAlnum(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// "F1" to "F24" in any case; nothing otherwise.
std::optional<std::string> FunctionKey(std::string_view name)
{
    if (name.size() < 2 || name.size() > 3 || (name[0] != 'F' && name[0] != 'f') || name[1] == '0')
        return std::nullopt;
    int number = 0;
    for (char c : name.substr(1)) {
        if (c < '0' || c > '9')
            return std::nullopt;
        number = number * 10 + (c - '0');
    }
    if (number < 1 || number > 24)
        return std::nullopt;
    return "F" + std::to_string(number);
}

std::optional<std::string> SettingsKeyName(std::string_view name)
{
    if (name.size() == 1 && IsAsciiAlnum(name[0]))
        return std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(name[0]))));
    if (auto function = FunctionKey(name))
        return function;
    for (const KeyName& known : kKeyNames) {
        if (SameLetters(name, known.settings) || SameLetters(name, known.keysym))
            return std::string(known.settings);
    }
    return std::nullopt;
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

std::string FormatHotkey(const Hotkey& key)
{
    return JoinModifiers(key.modifiers, {"Ctrl", "Alt", "Shift", "Super"}) + key.key;
}

std::optional<Hotkey> ParseTriggerDescription(std::string_view description)
{
    // Modifiers up to the last "+", then the key. The plus key itself ("Ctrl++") leaves an empty modifier name,
    // which the settings cannot name either.
    Hotkey key;
    for (size_t plus = description.find('+'); plus != std::string_view::npos; plus = description.find('+')) {
        const std::string_view name = Trimmed(description.substr(0, plus));
        const auto modifier = std::ranges::find_if(
            kModifierNames, [name](const ModifierName& known) { return SameLetters(name, known.name); });
        if (modifier == kModifierNames.end())
            return std::nullopt;
        key.modifiers |= modifier->modifier;
        description.remove_prefix(plus + 1);
    }
    std::optional<std::string> name = SettingsKeyName(Trimmed(description));
    if (!name)
        return std::nullopt;
    key.key = std::move(*name);
    return key;
}

} // namespace Platform::detail
