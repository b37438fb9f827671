// SPDX-License-Identifier: MIT
#include "app/HotkeyText.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <vector>

namespace {

struct Name {
    std::string_view written;
    std::string_view canonical;
};

constexpr std::array kKeyNames{
    Name{"Space", "Space"},
    Name{"Tab", "Tab"},
    Name{"Return", "Return"},
    Name{"Enter", "Return"},
    Name{"Escape", "Escape"},
    Name{"Esc", "Escape"},
    Name{"Backspace", "Backspace"},
    Name{"Insert", "Insert"},
    Name{"Ins", "Insert"},
    Name{"Delete", "Delete"},
    Name{"Del", "Delete"},
    Name{"Home", "Home"},
    Name{"End", "End"},
    Name{"PageUp", "PageUp"},
    Name{"PgUp", "PageUp"},
    Name{"PageDown", "PageDown"},
    Name{"PgDn", "PageDown"},
    Name{"Up", "Up"},
    Name{"Down", "Down"},
    Name{"Left", "Left"},
    Name{"Right", "Right"},
    Name{"Pause", "Pause"},
    Name{"Print", "Print"},
    // X keysym names, as desktops print keys.
    Name{"space", "Space"},
    Name{"Page_Up", "PageUp"},
    Name{"Prior", "PageUp"},
    Name{"Page_Down", "PageDown"},
    Name{"Next", "PageDown"},
};

struct ModifierName {
    std::string_view written;
    unsigned modifier;
};

constexpr std::array kModifierNames{
    ModifierName{"Ctrl", Platform::Hotkey::kCtrl},    ModifierName{"Control", Platform::Hotkey::kCtrl},
    ModifierName{"Alt", Platform::Hotkey::kAlt},      ModifierName{"Shift", Platform::Hotkey::kShift},
    ModifierName{"Super", Platform::Hotkey::kSuper},  ModifierName{"Meta", Platform::Hotkey::kSuper},
    ModifierName{"Win", Platform::Hotkey::kSuper},    ModifierName{"Logo", Platform::Hotkey::kSuper},
    ModifierName{"Primary", Platform::Hotkey::kCtrl}, ModifierName{"Mod1", Platform::Hotkey::kAlt},
    ModifierName{"Mod4", Platform::Hotkey::kSuper},
};

constexpr int kLastFunctionKey = 24;

char AsciiUpper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool SameIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return AsciiUpper(x) == AsciiUpper(y); });
}

std::string_view Trimmed(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// "F1".."F24" as written, in any case; 0 for anything else.
int FunctionKeyNumber(std::string_view text)
{
    if (text.size() < 2 || AsciiUpper(text[0]) != 'F' || text[1] == '0')
        return 0;
    int number = 0;
    const auto [end, error] = std::from_chars(text.data() + 1, text.data() + text.size(), number);
    if (error != std::errc{} || end != text.data() + text.size() || number < 1 || number > kLastFunctionKey)
        return 0;
    return number;
}

std::optional<std::string> CanonicalKey(std::string_view text)
{
    if (text.size() == 1) {
        const char c = AsciiUpper(text[0]);
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            return std::string(1, c);
        return std::nullopt;
    }
    if (const int number = FunctionKeyNumber(text))
        return "F" + std::to_string(number);
    for (const Name& name : kKeyNames) {
        if (SameIgnoringCase(text, name.written))
            return std::string(name.canonical);
    }
    return std::nullopt;
}

std::optional<unsigned> ModifierOf(std::string_view text)
{
    for (const ModifierName& name : kModifierNames) {
        if (SameIgnoringCase(text, name.written))
            return name.modifier;
    }
    return std::nullopt;
}

} // namespace

std::optional<Platform::Hotkey> ParseHotkey(std::string_view text)
{
    std::vector<std::string_view> parts;
    for (size_t start = 0;;) {
        const size_t plus = text.find('+', start);
        parts.push_back(Trimmed(text.substr(start, plus == std::string_view::npos ? plus : plus - start)));
        if (plus == std::string_view::npos)
            break;
        start = plus + 1;
    }
    Platform::Hotkey key;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        const std::optional<unsigned> modifier = ModifierOf(parts[i]);
        if (!modifier || (key.modifiers & *modifier) != 0)
            return std::nullopt;
        key.modifiers |= *modifier;
    }
    std::optional<std::string> name = CanonicalKey(parts.back());
    if (!name)
        return std::nullopt;
    key.key = std::move(*name);
    const bool typesText = (key.modifiers & ~unsigned{Platform::Hotkey::kShift}) == 0;
    if (typesText && FunctionKeyNumber(key.key) == 0)
        return std::nullopt;
    return key;
}

std::string FormatHotkey(const Platform::Hotkey& key)
{
    std::string text;
    constexpr std::array<ModifierName, 4> kOrder{
        ModifierName{"Ctrl", Platform::Hotkey::kCtrl}, ModifierName{"Alt", Platform::Hotkey::kAlt},
        ModifierName{"Shift", Platform::Hotkey::kShift}, ModifierName{"Super", Platform::Hotkey::kSuper}};
    for (const ModifierName& name : kOrder) {
        if (key.modifiers & name.modifier) {
            text += name.written;
            text += '+';
        }
    }
    return text + key.key;
}
