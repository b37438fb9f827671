// SPDX-License-Identifier: MIT
#include "app/ShortcutEntry.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

TEST(ShortcutEntry, FieldsHoldTheirTextsInDeclaredOrder)
{
    const ShortcutEntry entry("name", "-x", "/bin/ls", "/bin/");
    EXPECT_EQ(entry.Name, "name");
    EXPECT_EQ(entry.Parameter, "-x");
    EXPECT_EQ(entry.Path, "/bin/ls");
    EXPECT_EQ(entry.Folder, "/bin/");
}

struct HeldCase {
    const char* name;
    std::string text;
    std::string held;
};

class ShortcutEntryHeldTest : public testing::TestWithParam<HeldCase> {};

// A field holds what a zero-terminated field of kMaxText bytes held: the text up to its first NUL, and no more than
// kMaxText bytes of it. The constructor and SetField take a text alike.
TEST_P(ShortcutEntryHeldTest, FieldHoldsTheTextUpToItsNulAndTheBound)
{
    const HeldCase& c = GetParam();
    const ShortcutEntry entry(c.text, "", c.text, "");
    EXPECT_EQ(entry.Name, c.held);
    EXPECT_EQ(entry.Path, c.held);
    EXPECT_EQ(entry.Parameter, "");

    ShortcutEntry changed("old text that is longer", "", "", "");
    ShortcutEntry::SetField(changed.Name, c.text);
    EXPECT_EQ(changed.Name, c.held);
    std::string moved = c.text;
    ShortcutEntry::SetField(changed.Folder, std::move(moved));
    EXPECT_EQ(changed.Folder, c.held);
}

INSTANTIATE_TEST_SUITE_P(Cases, ShortcutEntryHeldTest,
                         testing::Values(HeldCase{"Empty", "", ""}, HeldCase{"Short", "ab", "ab"},
                                         HeldCase{"Longest", std::string(ShortcutEntry::kMaxText, 'x'),
                                                  std::string(ShortcutEntry::kMaxText, 'x')},
                                         HeldCase{"OneTooLong", std::string(ShortcutEntry::kMaxText + 1, 'y'),
                                                  std::string(ShortcutEntry::kMaxText, 'y')},
                                         HeldCase{"FarTooLong", std::string(ShortcutEntry::kMaxText + 41, 'z'),
                                                  std::string(ShortcutEntry::kMaxText, 'z')},
                                         HeldCase{"Nul", "ab\0cd"s, "ab"}, HeldCase{"LeadingNul", "\0ab"s, ""},
                                         HeldCase{"NulPastTheBound",
                                                  std::string(ShortcutEntry::kMaxText + 2, 'w') + "\0v"s,
                                                  std::string(ShortcutEntry::kMaxText, 'w')}),
                         [](const testing::TestParamInfo<HeldCase>& info) { return info.param.name; });

std::string Hangul(size_t syllables)
{
    std::string text;
    for (size_t i = 0; i < syllables; ++i)
        text += i % 2 ? "글" : "한";
    return text;
}

// The bound counts what the Windows program's fields hold; the field holds the UTF-8 of every text within it.
TEST(ShortcutEntry, FitsCountsTheWindowsFieldsBytesAndTheFieldHoldsTheLongestUtf8)
{
    EXPECT_TRUE(ShortcutEntry::Fits(std::string(ShortcutEntry::kMaxFieldBytes, 'x')));
    EXPECT_FALSE(ShortcutEntry::Fits(std::string(ShortcutEntry::kMaxFieldBytes + 1, 'x')));

    // 129 syllables of two CP949 bytes and one ASCII byte: 259 bytes there, 388 of UTF-8.
    const std::string longestKorean = Hangul(129) + "x";
    ASSERT_EQ(longestKorean.size(), 388u);
    EXPECT_TRUE(ShortcutEntry::Fits(longestKorean));
    EXPECT_FALSE(ShortcutEntry::Fits(Hangul(130)));
    const ShortcutEntry entry(longestKorean, "", "", "");
    EXPECT_EQ(entry.Name, longestKorean);
}

} // namespace
