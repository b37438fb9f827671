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
    EXPECT_TRUE(ShortcutEntry::Fits(longest));
    EXPECT_FALSE(ShortcutEntry::Fits(longest + "x"));

    ShortcutEntry entry(longest, tooLong, "", "");
    EXPECT_EQ(std::strlen(entry.Name), ShortcutEntry::kMaxText);
    EXPECT_EQ(std::strlen(entry.Parameter), ShortcutEntry::kMaxText);
    EXPECT_EQ(entry.Path[0], '\0');

    ShortcutEntry::SetField(entry.Name, "ab");
    EXPECT_STREQ(entry.Name, "ab");
    EXPECT_EQ(entry.Name[3], '\0'); // the old text is gone, not just overwritten at the front
}

} // namespace
