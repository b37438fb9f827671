// SPDX-License-Identifier: MIT
#include "app/ShortcutList.h"

#include "app/NameOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// Entries named by `names`, each with its position in the list as its path, so that an order shows which entry is
// where.
std::vector<ShortcutEntry> Named(const std::vector<std::string>& names)
{
    std::vector<ShortcutEntry> entries;
    for (size_t i = 0; i < names.size(); ++i)
        entries.emplace_back(names[i], "", std::to_string(i), "");
    return entries;
}

std::vector<std::string> Paths(const std::vector<ShortcutEntry>& entries)
{
    std::vector<std::string> paths;
    for (const ShortcutEntry& entry : entries)
        paths.push_back(entry.Path);
    return paths;
}

struct SortCase {
    const char* name;
    std::vector<std::string> names;
    std::vector<std::string> order; // the entries' first positions, as sorted
};

class SortShortcutsTest : public testing::TestWithParam<SortCase> {};

TEST_P(SortShortcutsTest, SortsByNameAndNamesThatSortAlikeKeepTheirOrder)
{
    const SortCase& c = GetParam();
    std::vector<ShortcutEntry> entries = Named(c.names);
    SortShortcuts(entries);
    EXPECT_EQ(Paths(entries), c.order);
}

// The first bytes of a name decide most comparisons: names alike there, and names whose difference lies beyond them,
// are the cases where the whole names decide.
INSTANTIATE_TEST_SUITE_P(
    Cases, SortShortcutsTest,
    testing::Values(
        SortCase{"InOrderAlready", {"a", "B", "c"}, {"0", "1", "2"}},
        SortCase{"Reversed", {"c", "B", "a"}, {"2", "1", "0"}},
        SortCase{"AlikeWithoutCaseKeepTheirOrder",
                 {"editor", "Zeta", "EDITOR", "apple", "Editor"},
                 {"3", "0", "2", "4", "1"}},
        SortCase{"AlikeFirstThenAfter", {"b", "a", "B", "A"}, {"1", "3", "0", "2"}},
        SortCase{"DifferenceBeyondEightBytes",
                 {"Backup Capture 9", "backup capture 10", "Backup Capture 1", "BACKUP CAPTURE 1"},
                 {"2", "3", "1", "0"}},
        SortCase{"DifferenceBeyondTwentyFourBytes",
                 {"Backup Capture Notes Sync 2", "backup capture notes sync 10", "Backup Capture Notes Sync",
                  "BACKUP CAPTURE NOTES SYNC 1"},
                 {"2", "3", "1", "0"}},
        SortCase{"KoreanDifferenceBeyondTwentyFourBytes", {"가나다라마바사아자1", "가나다라마바사아자0"}, {"1", "0"}},
        SortCase{"LongNamesAlikeKeepTheirOrder",
                 {"Terminal Emulator X", "terminal emulator x", "Terminal Emulator"},
                 {"2", "0", "1"}},
        SortCase{"PrefixBeforeLongerName", {"applesauce", "apple", "Apple pie", "APPLE"}, {"1", "3", "2", "0"}},
        SortCase{"KoreanAfterAsciiByCodePoint", {"나비", "가위", "zip", "가"}, {"2", "3", "1", "0"}},
        SortCase{"FoldedBeyondAscii", {"Ärger", "ärger", "Zeta", "Σ", "ς"}, {"2", "0", "1", "3", "4"}},
        SortCase{
            "InvalidBytesAfterEveryCharacter", {"\xFF", "\xF4\x8F\xBF\xBF", "a\x80z", "a\x80y"}, {"3", "2", "1", "0"}},
        SortCase{"CutCharacterEndsTheName", {"ab\xEA\xB0", "ab", "a"}, {"2", "0", "1"}},
        SortCase{"EmptyNameFirst", {"a", "", "\0"s}, {"1", "2", "0"}}),
    [](const testing::TestParamInfo<SortCase>& info) { return std::string(info.param.name); });

// A long list of names from a few characters, so that many sort alike or share their first bytes, comes out as a
// stable sort by name order puts it.
TEST(SortShortcuts, LongListComesOutAsAStableSortByNameOrder)
{
    const std::vector<std::string> pieces = {"a", "A", "b", "가", "Ä", "ä", " ", "\xFF", "z", "Backup "};
    std::mt19937 random(7);
    std::vector<std::string> names;
    for (int i = 0; i < 5000; ++i) {
        std::string name;
        for (size_t length = random() % 12; length > 0; --length)
            name += pieces[random() % pieces.size()];
        names.push_back(name);
    }
    std::vector<ShortcutEntry> expected = Named(names);
    std::stable_sort(expected.begin(), expected.end(),
                     [](const ShortcutEntry& a, const ShortcutEntry& b) { return CompareNames(a.Name, b.Name) < 0; });
    std::vector<ShortcutEntry> entries = Named(names);
    SortShortcuts(entries);
    EXPECT_EQ(Paths(entries), Paths(expected));
}

struct FileCase {
    const char* name;
    std::vector<std::string> names; // in the file's order
    std::vector<std::string> order; // the window's order, by position in the file
};

class ShortcutsOfListFileTest : public testing::TestWithParam<FileCase> {};

// Entries go to the front as they are read, so names that sort alike end up in the file's reversed order; a file in
// sorted order, as the program writes it, keeps its own order.
TEST_P(ShortcutsOfListFileTest, TakesTheFilesEntriesInTheWindowsOrder)
{
    const FileCase& c = GetParam();
    std::vector<Config::ListFileEntry> read;
    for (size_t i = 0; i < c.names.size(); ++i)
        read.push_back({std::to_string(i), "/folder/" + std::to_string(i), c.names[i], "-p" + std::to_string(i)});
    const std::vector<ShortcutEntry> entries = ShortcutsOfListFile(std::move(read));
    EXPECT_EQ(Paths(entries), c.order);
    for (const ShortcutEntry& entry : entries) {
        EXPECT_EQ(entry.Folder, "/folder/" + entry.Path);
        EXPECT_EQ(entry.Parameter, "-p" + entry.Path);
        EXPECT_EQ(entry.Name, c.names[std::stoul(entry.Path)]);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShortcutsOfListFileTest,
    testing::Values(
        FileCase{"Empty", {}, {}},
        FileCase{"SortedFileKeepsItsOrder", {"apple", "Apple", "b", "B"}, {"0", "1", "2", "3"}},
        FileCase{"UnsortedFileReversedThenSorted", {"b", "apple", "B", "Apple", "APPLE"}, {"4", "3", "1", "2", "0"}},
        FileCase{"ReversedFile", {"c", "b", "a"}, {"2", "1", "0"}}),
    [](const testing::TestParamInfo<FileCase>& info) { return std::string(info.param.name); });

} // namespace
