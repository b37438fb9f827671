// SPDX-License-Identifier: MIT
#include "app/HotkeyText.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using Platform::Hotkey;

struct ParseCase {
    const char* name;
    std::string text;
    std::optional<Hotkey> key;
};

class HotkeyTextTest : public testing::TestWithParam<ParseCase> {};

TEST_P(HotkeyTextTest, ParsesTheKeyOrRefusesIt)
{
    const ParseCase& c = GetParam();
    const std::optional<Hotkey> key = ParseHotkey(c.text);
    ASSERT_EQ(key.has_value(), c.key.has_value()) << (key ? FormatHotkey(*key) : "none");
    if (key) {
        EXPECT_EQ(key->modifiers, c.key->modifiers);
        EXPECT_EQ(key->key, c.key->key);
        // The settings' own spelling reads back as the same key.
        EXPECT_EQ(ParseHotkey(FormatHotkey(*key)), key);
    }
}

constexpr unsigned kCtrlAlt = Hotkey::kCtrl | Hotkey::kAlt;

INSTANTIATE_TEST_SUITE_P(
    Cases, HotkeyTextTest,
    testing::Values(
        ParseCase{"TheDefault", "Ctrl+Alt+Space", Hotkey{kCtrlAlt, "Space"}},
        ParseCase{"AnyCase", "cTRL+aLT+sPACE", Hotkey{kCtrlAlt, "Space"}},
        ParseCase{"AnyOrder", "Alt+Ctrl+Space", Hotkey{kCtrlAlt, "Space"}},
        ParseCase{"SpacesAroundParts", " Ctrl + Alt + Space ", Hotkey{kCtrlAlt, "Space"}},
        ParseCase{"ControlSpelledOut", "Control+K", Hotkey{Hotkey::kCtrl, "K"}},
        ParseCase{"SmallLetter", "Ctrl+k", Hotkey{Hotkey::kCtrl, "K"}},
        ParseCase{"Digit", "Alt+7", Hotkey{Hotkey::kAlt, "7"}},
        ParseCase{"Super", "Super+Space", Hotkey{Hotkey::kSuper, "Space"}},
        ParseCase{"MetaIsSuper", "Meta+R", Hotkey{Hotkey::kSuper, "R"}},
        ParseCase{"WinIsSuper", "Win+R", Hotkey{Hotkey::kSuper, "R"}},
        ParseCase{"AllFour", "Shift+Super+Alt+Ctrl+Tab", Hotkey{kCtrlAlt | Hotkey::kShift | Hotkey::kSuper, "Tab"}},
        ParseCase{"EnterIsReturn", "Ctrl+Enter", Hotkey{Hotkey::kCtrl, "Return"}},
        ParseCase{"Return", "Ctrl+return", Hotkey{Hotkey::kCtrl, "Return"}},
        ParseCase{"EscIsEscape", "Ctrl+Esc", Hotkey{Hotkey::kCtrl, "Escape"}},
        ParseCase{"PgDnIsPageDown", "Ctrl+PgDn", Hotkey{Hotkey::kCtrl, "PageDown"}},
        ParseCase{"FunctionKey", "Ctrl+F12", Hotkey{Hotkey::kCtrl, "F12"}},
        ParseCase{"LastFunctionKey", "Alt+f24", Hotkey{Hotkey::kAlt, "F24"}},
        ParseCase{"FunctionKeyAlone", "F9", Hotkey{Hotkey::kNone, "F9"}},
        ParseCase{"ShiftAndFunctionKey", "Shift+F2", Hotkey{Hotkey::kShift, "F2"}},
        ParseCase{"Empty", "", std::nullopt}, ParseCase{"OnlyModifiers", "Ctrl+Alt", std::nullopt},
        ParseCase{"TrailingPlus", "Ctrl+Alt+", std::nullopt}, ParseCase{"LeadingPlus", "+Space", std::nullopt},
        ParseCase{"UnknownKey", "Ctrl+Spacebar", std::nullopt},
        ParseCase{"UnknownModifier", "Hyper+Space", std::nullopt},
        ParseCase{"ModifierTwice", "Ctrl+Control+Space", std::nullopt}, ParseCase{"LetterAlone", "K", std::nullopt},
        ParseCase{"ShiftTypesText", "Shift+Space", std::nullopt},
        ParseCase{"NoFunctionKeyZero", "Ctrl+F0", std::nullopt}, ParseCase{"NoFunctionKey25", "Ctrl+F25", std::nullopt},
        ParseCase{"NoLeadingZero", "Ctrl+F01", std::nullopt}, ParseCase{"TwoKeys", "Ctrl+A+B", std::nullopt},
        ParseCase{"NotASCII", "Ctrl+한", std::nullopt}, ParseCase{"ControlCharacter", "Ctrl+\t", std::nullopt}),
    [](const testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

TEST(HotkeyText, FormatsModifiersInOneOrder)
{
    EXPECT_EQ(FormatHotkey(Hotkey{Hotkey::kSuper | Hotkey::kShift | Hotkey::kAlt | Hotkey::kCtrl, "F1"}),
              "Ctrl+Alt+Shift+Super+F1");
    EXPECT_EQ(FormatHotkey(Hotkey{Hotkey::kAlt, "Space"}), "Alt+Space");
    EXPECT_EQ(FormatHotkey(Hotkey{Hotkey::kNone, "F3"}), "F3");
}

} // namespace
