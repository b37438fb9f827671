// SPDX-License-Identifier: MIT
#include "app/NameOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Checks the order CompareNames gives to UTF-8 names: letter case is folded, then code points are
// compared. Only the sign of its result counts, so Sign reduces it to -1, 0 or 1 before the
// table's cases are compared; a last test uses the function as the ordering of std::sort.
int Sign(int value)
{
    return (value > 0) - (value < 0);
}

struct OrderCase {
    const char* name;
    std::string a;
    std::string b;
    int expected; // sign of CompareNames(a, b)
};

class NameOrderTest : public testing::TestWithParam<OrderCase> {};

TEST_P(NameOrderTest, ComparesAsTheListSortsNames)
{
    const OrderCase& c = GetParam();
    EXPECT_EQ(Sign(CompareNames(c.a, c.b)), c.expected);
    // Swapping the names must turn the sign round, or std::sort could not rely on the order; equal
    // names stay at 0.
    EXPECT_EQ(Sign(CompareNames(c.b, c.a)), -c.expected);
}

// "\xF4\x8F\xBF\xBF" is U+10FFFF, the highest code point, so an invalid byte sorts after every
// valid character.
INSTANTIATE_TEST_SUITE_P(
    Cases, NameOrderTest,
    testing::Values(
        OrderCase{"AsciiCaseIgnored", "apple", "Apple", 0}, OrderCase{"UpperCountsAsLower", "_tools", "Zip", -1},
        OrderCase{"UpperLetterAfterBracket", "Zeta", "[x", 1}, // Z counts as z (0x7A), after [ (0x5B)
        OrderCase{"PrefixFirst", "app", "apple", -1}, OrderCase{"EmptyFirst", "", "a", -1},
        OrderCase{"BothEmpty", "", "", 0}, OrderCase{"AsciiBeforeKorean", "zzz", "가", -1},
        OrderCase{"KoreanByCodePoint", "가나", "나", -1}, OrderCase{"LatinFoldedEqual", "Ärger", "ärger", 0},
        OrderCase{"GreekFinalSigmaFolds", "ς", "Σ", 0}, OrderCase{"DottedCapitalIHasNoSimpleFold", "İ", "i", 1},
        OrderCase{"FullwidthFolded", "Ａ", "ａ", 0}, OrderCase{"TruncatedCharacterEndsName", "ab\xEA\xB0", "ab", 0},
        OrderCase{"InvalidByteAfterEverything", "\xFF", "\xF4\x8F\xBF\xBF", 1},
        OrderCase{"InvalidByteIsStable", "a\x80z", "a\x80y", 1}),
    [](const testing::TestParamInfo<OrderCase>& info) { return std::string(info.param.name); });

TEST(NameOrder, SortsMixedNamesAsAUserExpects)
{
    std::vector<std::string> names{"b", "가위", "A", "_x", "Zed", "éclair", "Eclair", "10"};
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return CompareNames(a, b) < 0; });
    // "éclair" follows "Zed" because é (U+00E9) lies above z (U+007A); accents are not stripped.
    EXPECT_EQ(names, (std::vector<std::string>{"10", "_x", "A", "b", "Eclair", "Zed", "éclair", "가위"}));
}

} // namespace
