// SPDX-License-Identifier: MIT
#include "app/ListMerge.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Entries named by one letter; a primed letter is the same entry changed (its path differs).
ShortcutEntry E(const std::string& label)
{
    const std::string name = label.substr(0, 1);
    return ShortcutEntry(name, "", "/bin/" + label, "/bin");
}

std::vector<ShortcutEntry> L(std::initializer_list<const char*> labels)
{
    std::vector<ShortcutEntry> entries;
    for (const char* label : labels)
        entries.push_back(E(label));
    return entries;
}

std::vector<std::string> Labels(const std::vector<ShortcutEntry>& entries)
{
    std::vector<std::string> labels;
    for (const ShortcutEntry& entry : entries)
        labels.push_back(entry.Path.substr(5));
    return labels;
}

struct MergeCase {
    const char* name;
    std::vector<ShortcutEntry> base;
    std::vector<ShortcutEntry> ours;
    std::vector<ShortcutEntry> theirs;
    std::vector<std::string> merged; // in the list's order
};

class ListMergeTest : public testing::TestWithParam<MergeCase> {};

TEST_P(ListMergeTest, GivesEveryChangeOfBothSides)
{
    const MergeCase& c = GetParam();
    EXPECT_EQ(Labels(MergeLists(c.base, c.ours, c.theirs)), c.merged);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ListMergeTest,
    testing::Values(
        MergeCase{"NothingChanged", L({"a", "b"}), L({"a", "b"}), L({"a", "b"}), {"a", "b"}},
        MergeCase{"AddedOnBothSidesDifferent", L({"a"}), L({"a", "b"}), L({"a", "c"}), {"a", "b", "c"}},
        MergeCase{"AddedOnBothSidesSame", L({"a"}), L({"a", "b"}), L({"a", "b"}), {"a", "b"}},
        MergeCase{"AddedOnTheirsOnly", L({"a"}), L({"a"}), L({"a", "z"}), {"a", "z"}},
        MergeCase{"RemovedOnTheirsUnchangedOnOurs", L({"a", "b"}), L({"a", "b"}), L({"a"}), {"a"}},
        MergeCase{"RemovedOnOursUnchangedOnTheirs", L({"a", "b"}), L({"b"}), L({"a", "b"}), {"b"}},
        MergeCase{"RemovedOnBoth", L({"a", "b"}), L({"b"}), L({"b"}), {"b"}},
        MergeCase{"ChangedOnOursRemovedOnTheirs", L({"a", "b"}), L({"a'", "b"}), L({"b"}), {"a'", "b"}},
        MergeCase{"RemovedOnOursChangedOnTheirs", L({"a", "b"}), L({"b"}), L({"a'", "b"}), {"a'", "b"}},
        MergeCase{"ChangedTheSameOnBoth", L({"a", "b"}), L({"a'", "b"}), L({"a'", "b"}), {"a'", "b"}},
        MergeCase{"ChangedDifferentlyGivesBoth", L({"a", "b"}), L({"a'", "b"}), L({"a\"", "b"}), {"a'", "a\"", "b"}},
        MergeCase{"DuplicateAddedOnOneSide", L({"a"}), L({"a", "a"}), L({"a"}), {"a", "a"}},
        MergeCase{
            "DuplicateAddedOnBothSidesCountsTheLarger", L({"a"}), L({"a", "a"}), L({"a", "a", "a"}), {"a", "a", "a"}},
        MergeCase{"OneOfTwoDuplicatesRemovedOnTheirs", L({"a", "a"}), L({"a", "a"}), L({"a"}), {"a"}},
        MergeCase{"DuplicatesShrankOnBothCountsTheSmaller", L({"a", "a", "a"}), L({"a", "a"}), L({"a"}), {"a"}},
        MergeCase{"DuplicateGrewOnOursShrankOnTheirs", L({"a", "a"}), L({"a", "a", "a"}), L({"a"}), {"a", "a"}},
        MergeCase{"EverythingRemovedOnTheirs", L({"a", "b"}), L({"a", "b"}), L({}), {}},
        MergeCase{"ChangesOnBothOfDifferentEntries",
                  L({"a", "b", "c"}),
                  L({"a'", "b", "c"}),
                  L({"a", "c", "d"}),
                  {"a'", "c", "d"}}),
    [](const testing::TestParamInfo<MergeCase>& info) { return info.param.name; });

TEST(ListMerge, AmongNamesThatSortAlikeOursComeFirst)
{
    const std::vector<ShortcutEntry> ours = {{"Same", "", "/ours", ""}};
    const std::vector<ShortcutEntry> theirs = {{"same", "", "/theirs", ""}, {"Same", "", "/ours", ""}};
    const std::vector<ShortcutEntry> merged = MergeLists({}, ours, theirs);
    ASSERT_EQ(merged.size(), 2u);
    EXPECT_EQ(merged[0].Path, "/ours");
    EXPECT_EQ(merged[1].Path, "/theirs");
}

TEST(ListMerge, AWholeValueDiffersInAnyOfItsFourTexts)
{
    const ShortcutEntry entry("n", "p", "/x", "/f");
    for (const ShortcutEntry& other :
         {ShortcutEntry("N", "p", "/x", "/f"), ShortcutEntry("n", "q", "/x", "/f"), ShortcutEntry("n", "p", "/y", "/f"),
          ShortcutEntry("n", "p", "/x", "/g"), ShortcutEntry("n", "", "p/x", "/f")}) {
        const std::vector<ShortcutEntry> ours = {entry};
        const std::vector<ShortcutEntry> theirs = {other};
        EXPECT_EQ(MergeLists({}, ours, theirs).size(), 2u) << other.Name << other.Parameter << other.Path;
    }
}

struct AdditionsCase {
    const char* name;
    std::vector<ShortcutEntry> ours;
    std::vector<ShortcutEntry> theirs;
    std::vector<std::string> merged;
};

class MergeAdditionsTest : public testing::TestWithParam<AdditionsCase> {};

TEST_P(MergeAdditionsTest, KeepsOursAndAddsWhatTheirsHoldsMore)
{
    const AdditionsCase& c = GetParam();
    EXPECT_EQ(Labels(MergeAdditions(c.ours, c.theirs)), c.merged);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MergeAdditionsTest,
    testing::Values(AdditionsCase{"NewEntriesAdded", L({"a"}), L({"b", "c"}), {"a", "b", "c"}},
                    AdditionsCase{"NothingRemoved", L({"a", "b"}), L({}), {"a", "b"}},
                    AdditionsCase{"ChangedEntryGivesBothForms", L({"a"}), L({"a'"}), {"a", "a'"}},
                    AdditionsCase{"DuplicatesUpToTheLargerCount", L({"a"}), L({"a", "a", "b"}), {"a", "a", "b"}},
                    AdditionsCase{"OursDuplicatesKept", L({"a", "a"}), L({"a"}), {"a", "a"}}),
    [](const testing::TestParamInfo<AdditionsCase>& info) { return info.param.name; });

TEST(ListMerge, MissingEntriesCountDuplicatesAndKeepTheVersionsOrder)
{
    EXPECT_EQ(Labels(MissingEntries(L({"c", "a", "a", "b"}), L({"a", "b"}))), (std::vector<std::string>{"c", "a"}));
    EXPECT_TRUE(MissingEntries(L({"a"}), L({"a", "b"})).empty());
    EXPECT_EQ(SharedEntryCount(L({"a", "a", "b"}), L({"a", "b", "b", "c"})), 2u);
    EXPECT_TRUE(SameEntries(L({"a", "b", "a"}), L({"a", "a", "b"})));
    EXPECT_FALSE(SameEntries(L({"a", "b"}), L({"a", "a"})));
}

TEST(ListMerge, ALargeListWithOneChangeOnEachSide)
{
    std::vector<ShortcutEntry> base;
    for (int i = 0; i < 10000; ++i)
        base.emplace_back("entry " + std::to_string(100000 + i), "", "/bin/" + std::to_string(i), "");
    std::vector<ShortcutEntry> ours = base;
    ours.erase(ours.begin() + 10);
    std::vector<ShortcutEntry> theirs = base;
    theirs.emplace_back("entry 999999", "", "/new", "");
    const std::vector<ShortcutEntry> merged = MergeLists(base, ours, theirs);
    ASSERT_EQ(merged.size(), base.size());
    EXPECT_EQ(merged.back().Path, "/new");
    EXPECT_EQ(MissingEntries(base, merged).size(), 1u);
}

} // namespace
