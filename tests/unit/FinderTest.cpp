// SPDX-License-Identifier: MIT
#include "app/Finder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Item {
    Item(std::string name_, std::string path_ = "/opt/app", std::string parameter_ = "")
        : name(std::move(name_)), path(std::move(path_)), parameter(std::move(parameter_))
    {}
    std::string name;
    std::string path;
    std::string parameter;
};

std::vector<ShortcutEntry> MakeEntries(const std::vector<Item>& items)
{
    std::vector<ShortcutEntry> entries;
    for (const Item& item : items)
        entries.emplace_back(item.name, item.parameter, item.path, "");
    return entries;
}

std::vector<std::string> FoundNames(const std::vector<ShortcutEntry>& entries, const std::string& text,
                                    const std::vector<double>& use = {}, size_t limit = SIZE_MAX)
{
    CFinder finder;
    finder.Rebuild(entries);
    std::vector<std::string> names;
    for (const FoundEntry& found : finder.Find(text, use, limit))
        names.emplace_back(std::string_view(entries[found.position].Name));
    return names;
}

// One entry, one text: the band it is found in, and whether only the keys of the Korean keyboard found it.
struct BandCase {
    const char* name;
    Item item;
    std::string text;
    FindBand band;
    bool byKeys = false;
};

class FinderBandTest : public testing::TestWithParam<BandCase> {};

TEST_P(FinderBandTest, FindsTheEntryInItsBand)
{
    const BandCase& c = GetParam();
    CFinder finder;
    finder.Rebuild(MakeEntries({c.item}));
    const std::vector<FoundEntry> found = finder.Find(c.text, {}, 9);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].position, 0u);
    EXPECT_EQ(static_cast<int>(found[0].band), static_cast<int>(c.band));
    EXPECT_EQ(found[0].byKeys, c.byKeys);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FinderBandTest,
    testing::Values(BandCase{"ExactWithoutCase", {"Terminal"}, "terminal", FindBand::Exact},
                    BandCase{"Prefix", {"Terminal"}, "TERM", FindBand::Prefix},
                    BandCase{"WordAfterSpace", {"Character Map"}, "map", FindBand::WordPrefix},
                    BandCase{"WordAfterDash", {"gnome-terminal"}, "term", FindBand::WordPrefix},
                    BandCase{"WordAfterUnderscore", {"run_tests"}, "tes", FindBand::WordPrefix},
                    BandCase{"WordAfterDot", {"org.kde.kate"}, "kat", FindBand::WordPrefix},
                    BandCase{"WordAfterSlash", {"tools/grep"}, "gr", FindBand::WordPrefix},
                    BandCase{"WordAtLowerToUpper", {"openOffice"}, "off", FindBand::WordPrefix},
                    BandCase{"WordAtLetterToDigit", {"Win10"}, "10", FindBand::WordPrefix},
                    BandCase{"WordAtDigitToLetter", {"7zip"}, "zip", FindBand::WordPrefix},
                    BandCase{"InsideAWord", {"Kate"}, "at", FindBand::Inside},
                    BandCase{"InsideWhenOnlyALaterOccurrenceIsAWordStart", {"xabc abx"}, "ab", FindBand::WordPrefix},
                    BandCase{"InitialConsonants", {"카카오톡"}, "ㅋㅋㅇㅌ", FindBand::Initials},
                    BandCase{"InitialConsonantsInside", {"카카오톡"}, "ㅇㅌ", FindBand::Initials},
                    BandCase{"FuzzyCharacters", {"Character Map"}, "term", FindBand::Fuzzy},
                    BandCase{"Path", {"Editor", "/usr/bin/gedit"}, "gedit", FindBand::Elsewhere},
                    BandCase{
                        "Parameters", {"Browser", "/usr/bin/firefox", "--profile work"}, "work", FindBand::Elsewhere},
                    BandCase{"FoldedAsTheListFolds", {"ÄRGER ΣΟΦΙΑ"}, "ärger σοφια", FindBand::Exact},
                    BandCase{"DecomposedNameComposed", {"Cafe\u0301"}, "caf\u00e9", FindBand::Exact},
                    BandCase{"DecomposedTextComposed", {"Caf\u00e9"}, "cafe\u0301", FindBand::Exact},
                    BandCase{"ConjoiningJamoComposeToASyllable", {"\u1100\u1161\u11a8"}, "각", FindBand::Exact},
                    BandCase{"SyllableInComposition", {"크롬"}, "크로", FindBand::Prefix, true},
                    BandCase{"FinalBecomingTheNextInitial", {"크롬"}, "클", FindBand::Prefix, true},
                    BandCase{"WholeSyllables", {"크롬"}, "크", FindBand::Prefix},
                    BandCase{"KoreanTypedInEnglishLayout", {"크롬"}, "zmfha", FindBand::Exact, true},
                    BandCase{"EnglishTypedInKoreanLayout", {"Chrome"}, "초개ㅡㄷ", FindBand::Exact, true},
                    BandCase{"EnglishPrefixInKoreanLayout", {"Chrome"}, "초개", FindBand::Prefix, true},
                    BandCase{"CompoundVowelAndFinal", {"닭과 삶"}, "ekfrrhk", FindBand::Prefix, true},
                    BandCase{"KeysOfAWordLaterInTheName", {"구글 크롬"}, "zmfh", FindBand::WordPrefix, true},
                    BandCase{"InvalidByteMatchesItself", {"bad\xffname"}, "bad\xff", FindBand::Prefix}),
    [](const testing::TestParamInfo<BandCase>& info) { return std::string(info.param.name); });

// A list, its use and a text: every name found, in order.
struct OrderCase {
    const char* name;
    std::vector<Item> items;
    std::vector<double> use;
    std::string text;
    std::vector<std::string> expected;
};

class FinderOrderTest : public testing::TestWithParam<OrderCase> {};

TEST_P(FinderOrderTest, RanksByBandThenUseThenLength)
{
    const OrderCase& c = GetParam();
    EXPECT_EQ(FoundNames(MakeEntries(c.items), c.text, c.use), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FinderOrderTest,
    testing::Values(
        OrderCase{"TermFindsTerminalFirst",
                  {{"Character Map"}, {"Firefox"}, {"Terminal"}},
                  {},
                  "term",
                  {"Terminal", "Character Map"}},
        OrderCase{"AtFindsATLauncherFirst",
                  {{"Calculator"}, {"Kate"}, {"ATLauncher"}},
                  {},
                  "at",
                  {"ATLauncher", "Kate", "Calculator"}},
        OrderCase{"UseOrdersWithinABandNeverAcross",
                  {{"Internet Explorer"}, {"IntelliJ IDEA"}, {"Paint"}, {"Print Screen"}, {"Notepad"}},
                  {0, 5, 50, 0, 90},
                  "int",
                  {"IntelliJ IDEA", "Internet Explorer", "Paint", "Print Screen"}},
        OrderCase{"ExactNameAboveAMoreUsedOne",
                  {{"NeoVim"}, {"Vim Diff"}, {"Vim"}},
                  {0, 100, 0},
                  "vim",
                  {"Vim", "Vim Diff", "NeoVim"}},
        OrderCase{"ShorterNameThenListOrder", {{"abd"}, {"abc"}, {"ab"}}, {}, "a", {"ab", "abd", "abc"}},
        OrderCase{"FuzzyByScore", {{"axxbxxc"}, {"abxc"}, {"a-b-c"}}, {}, "abc", {"a-b-c", "abxc", "axxbxxc"}},
        OrderCase{"CharactersAboveKeysInABand", {{"크롬"}, {"zmfoo"}}, {100, 0}, "zmf", {"zmfoo", "크롬"}},
        OrderCase{"SyllableFirstThenItsComposition", {{"크레파스"}, {"크롬"}}, {}, "크", {"크롬", "크레파스"}},
        OrderCase{"SyllableInCompositionFindsOnlyItsName", {{"크레파스"}, {"크롬"}}, {}, "크로", {"크롬"}},
        OrderCase{"WrongLayoutKorean", {{"Chrome"}, {"크롬"}, {"zmfhax"}}, {}, "zmfha", {"크롬", "zmfhax"}},
        OrderCase{"WrongLayoutEnglish", {{"크롬"}, {"Chrome"}}, {}, "초개ㅡㄷ", {"Chrome"}},
        OrderCase{"InitialConsonantsAboveFuzzyKeys",
                  {{"카카오톡"}, {"카카오 맵"}, {"zozodx"}},
                  {},
                  "ㅋㅋㅇㅌ",
                  {"카카오톡", "zozodx"}},
        OrderCase{"PathAndParametersLast",
                  {{"Editor", "/usr/bin/gedit"}, {"gedit-plugins"}, {"Text", "/bin/tool", "--gedit"}},
                  {0, 0, 9},
                  "gedit",
                  {"gedit-plugins", "Text", "Editor"}}),
    [](const testing::TestParamInfo<OrderCase>& info) { return std::string(info.param.name); });

// 안녕하세요 as the input method shows it after each key, the last syllable still in composition.
const char* const kHelloSteps[] = {"ㅇ",     "아",     "안",     "안ㄴ",     "안녀",     "안녕",
                                   "안녕ㅎ", "안녕하", "안녕핫", "안녕하세", "안녕하셍", "안녕하세요"};

class FinderCompositionTest : public testing::TestWithParam<const char*> {};

TEST_P(FinderCompositionTest, EveryStepOfTypingFindsTheName)
{
    const std::vector<ShortcutEntry> entries = MakeEntries({{"안경"}, {"하세요"}, {"Anything"}, {"안녕하세요"}});
    CFinder finder;
    finder.Rebuild(entries);
    const std::vector<FoundEntry> found = finder.Find(GetParam(), {}, 9);
    const auto hello = std::find_if(found.begin(), found.end(), [](const FoundEntry& f) { return f.position == 3; });
    ASSERT_NE(hello, found.end());
    EXPECT_LE(static_cast<int>(hello->band), static_cast<int>(FindBand::Prefix));
}

INSTANTIATE_TEST_SUITE_P(Hello, FinderCompositionTest, testing::ValuesIn(kHelloSteps),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return "Step" + std::to_string(info.index);
                         });

TEST(Finder, TheWholeTextPutsItsNameFirst)
{
    EXPECT_EQ(FoundNames(MakeEntries({{"안경"}, {"안녕하세요"}}), "안녕하세요"),
              std::vector<std::string>{"안녕하세요"});
}

// Texts that find nothing, quickly, in a list that holds much.
struct BadInputCase {
    const char* name;
    std::string text;
};

class FinderBadInputTest : public testing::TestWithParam<BadInputCase> {};

TEST_P(FinderBadInputTest, FindsNothing)
{
    std::vector<Item> items;
    for (int i = 0; i < 200; ++i)
        items.push_back({"name " + std::to_string(i) + " 가나다 \xed\xa0\x80", "/bin/a b", "-x \x01"});
    EXPECT_TRUE(FoundNames(MakeEntries(items), GetParam().text).empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, FinderBadInputTest,
                         testing::Values(BadInputCase{"Empty", ""}, BadInputCase{"OnlySpaces", "   \t "},
                                         BadInputCase{"PastedMegabyte", std::string(1 << 20, 'n')},
                                         BadInputCase{"LongKoreanText", std::string(10000, 'a') + "가"},
                                         BadInputCase{"ControlCharacters", "\x02\x03"},
                                         BadInputCase{"InvalidUtf8", "\xc3\x28\xfe"},
                                         BadInputCase{"CutOffCharacter", "\xea\xb0"},
                                         BadInputCase{"LoneSurrogateOfAnotherLength", "\xed\xb0\x80\xed"}),
                         [](const testing::TestParamInfo<BadInputCase>& info) { return std::string(info.param.name); });

TEST(Finder, SpacesAroundTheTextAreNotPartOfIt)
{
    EXPECT_EQ(FoundNames(MakeEntries({{"Terminal"}, {"Character Map"}}), "  term \t"),
              (std::vector<std::string>{"Terminal", "Character Map"}));
}

TEST(Finder, TheLimitKeepsTheBest)
{
    EXPECT_EQ(FoundNames(MakeEntries({{"Character Map"}, {"Terminal"}, {"xterm"}}), "term", {}, 2),
              (std::vector<std::string>{"Terminal", "xterm"}));
}

TEST(Finder, WithinTheLimitAMoreUsedEntryFoundLaterStillRanksFirst)
{
    // The first two fill the limit in their band; the third, of that band too, is used more.
    EXPECT_EQ(FoundNames(MakeEntries({{"Paint"}, {"Print"}, {"Tint"}, {"i-n-t"}}), "int", {0, 0, 10, 50}, 2),
              (std::vector<std::string>{"Tint", "Paint"}));
}

TEST(Finder, ARebuildReplacesTheIndex)
{
    CFinder finder;
    finder.Rebuild(MakeEntries({{"Terminal"}}));
    finder.Rebuild(MakeEntries({{"Kate"}, {"Konsole"}}));
    const std::vector<FoundEntry> found = finder.Find("kons", {}, 9);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].position, 1u);
}

TEST(Finder, AnUnbuiltFinderFindsNothing)
{
    EXPECT_TRUE(CFinder().Find("a", {}, 9).empty());
}

} // namespace
