// SPDX-License-Identifier: MIT
#include "app/ShortcutEntry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

TEST(ShortcutEntry, FieldsAreZeroFilledAndInDeclaredOrder)
{
    const ShortcutEntry entry("name", "-x", "/bin/ls", "/bin/");
    EXPECT_STREQ(entry.Name, "name");
    EXPECT_STREQ(entry.Parameter, "-x");
    EXPECT_STREQ(entry.Path, "/bin/ls");
    EXPECT_STREQ(entry.Folder, "/bin/");
    EXPECT_TRUE(std::all_of(entry.Name + 4, entry.Name + ShortcutEntry::kFieldSize, [](char c) { return c == 0; }));
    EXPECT_EQ(sizeof(ShortcutEntry), 4 * ShortcutEntry::kFieldSize);
}

TEST(ShortcutEntry, CopyIsBoundedAndStaysTerminated)
{
    const std::string longest(ShortcutEntry::kMaxText, 'x');
    const std::string tooLong(ShortcutEntry::kFieldSize + 40, 'y');
    ShortcutEntry entry(longest, tooLong, "", "");
    EXPECT_EQ(std::strlen(entry.Name), ShortcutEntry::kMaxText);
    EXPECT_EQ(std::strlen(entry.Parameter), ShortcutEntry::kMaxText);
    EXPECT_EQ(entry.Path[0], '\0');

    ShortcutEntry::SetField(entry.Name, "ab");
    EXPECT_STREQ(entry.Name, "ab");
    EXPECT_EQ(entry.Name[3], '\0'); // the old text is gone, not just overwritten at the front
}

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
    EXPECT_EQ(std::string(entry.Name), longestKorean);
}

} // namespace
