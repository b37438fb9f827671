// SPDX-License-Identifier: MIT
#include "app/Texts.h"

#include "TestPaths.h"
#include "tests/unit/CatalogFile.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// The source texts again once a test is done.
class UsesLanguage : public testing::Test {
protected:
    void TearDown() override { UseLanguage({}, {}, {}); }
};

struct NamesCase {
    const char* name;
    LanguageEnvironment environment;
    std::vector<std::string> names;
};

class CatalogNamesTest : public testing::TestWithParam<NamesCase> {};

TEST_P(CatalogNamesTest, FollowGettextsRules)
{
    EXPECT_EQ(CatalogNames(GetParam().environment), GetParam().names);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CatalogNamesTest,
    testing::Values(
        NamesCase{"Nothing", {}, {}}, NamesCase{"Lang", {"", "", "", "de_DE.UTF-8"}, {"de_DE", "de"}},
        NamesCase{"LangWithVariant", {"", "", "", "sr_RS.UTF-8@latin"}, {"sr_RS@latin", "sr_RS", "sr@latin", "sr"}},
        NamesCase{"LanguageAlone", {"", "", "", "ko"}, {"ko"}},
        NamesCase{"MessagesBeforeLang", {"", "", "ko_KR.UTF-8", "de_DE.UTF-8"}, {"ko_KR", "ko"}},
        NamesCase{"AllBeforeMessages", {"", "en_GB.UTF-8", "ko_KR.UTF-8", "de_DE.UTF-8"}, {"en_GB", "en"}},
        NamesCase{"LanguageListFirst", {"de:en_GB:ko", "", "", "ko_KR.UTF-8"}, {"de", "en_GB", "en", "ko"}},
        NamesCase{"LanguageRepeats", {"en_US:en:en_GB", "", "", "ko_KR.UTF-8"}, {"en_US", "en", "en_GB"}},
        NamesCase{"LanguageWithEmptyEntries", {"::de::", "", "", "ko_KR.UTF-8"}, {"de"}},
        NamesCase{"LanguageStopsAtC", {"de:C:ko", "", "", "ko_KR.UTF-8"}, {"de"}},
        NamesCase{"CLocaleIgnoresLanguage", {"en", "C", "", ""}, {}},
        NamesCase{"PosixLocaleIgnoresLanguage", {"en", "", "", "POSIX"}, {}},
        NamesCase{"NoLocaleIgnoresLanguage", {"en", "", "", ""}, {}},
        NamesCase{"CUtf8ReadsLanguage", {"en", "C.UTF-8", "", ""}, {"en"}},
        NamesCase{"CUtf8Alone", {"", "C.UTF-8", "", ""}, {"C"}},
        NamesCase{"NoFolderNames", {"../../etc:de/DE:ko", "", "", "ko_KR.UTF-8"}, {"ko"}}),
    [](const testing::TestParamInfo<NamesCase>& info) { return info.param.name; });

// A catalog of each language in `languages`, translating "추가 (&A)" to "<language>:Add".
CatalogSource Catalogs(std::set<std::string> languages)
{
    return [languages = std::move(languages)](const std::string& name) -> std::optional<std::string> {
        if (!languages.contains(name))
            return std::nullopt;
        return TestCatalog::Compiled({{"", "Content-Type: text/plain; charset=UTF-8\n"}, {"추가 (&A)", name + ":Add"}});
    };
}

struct ChoiceCase {
    const char* name;
    LanguageEnvironment environment;
    std::set<std::string> catalogs;
    std::set<std::string> locales; // the system's
    std::vector<std::string> chosen;
};

class ChoiceTest : public UsesLanguage, public testing::WithParamInterface<ChoiceCase> {};

TEST_P(ChoiceTest, TakesTheCatalogsAskedForOrTheFallback)
{
    const ChoiceCase& c = GetParam();
    const std::vector<std::string> chosen = UseLanguage(
        c.environment, Catalogs(c.catalogs), [&](const std::string& locale) { return c.locales.contains(locale); });
    EXPECT_EQ(chosen, c.chosen);
    EXPECT_EQ(ProgramLanguage(), c.chosen.empty() ? "" : c.chosen.front());
    EXPECT_EQ(Tr("추가 (&A)"), c.chosen.empty() ? "추가 (&A)" : c.chosen.front() + ":Add");
}

const std::set<std::string> kOurs = {"en", "ko"};
const std::set<std::string> kGenerated = {"ko_KR.UTF-8", "en_US.UTF-8", "de_DE.UTF-8"};

INSTANTIATE_TEST_SUITE_P(
    Cases, ChoiceTest,
    testing::Values(
        ChoiceCase{"Korean", {"", "", "", "ko_KR.UTF-8"}, kOurs, kGenerated, {"ko"}},
        ChoiceCase{"English", {"", "", "", "en_US.UTF-8"}, kOurs, kGenerated, {"en"}},
        ChoiceCase{"C", {"", "", "", "C"}, kOurs, kGenerated, {}},
        ChoiceCase{"CUtf8", {"", "C.UTF-8", "", ""}, kOurs, kGenerated, {}},
        ChoiceCase{"Unset", {}, kOurs, kGenerated, {}},
        ChoiceCase{"GermanWithoutItsCatalogIsEnglish", {"", "", "", "de_DE.UTF-8"}, kOurs, kGenerated, {"en"}},
        ChoiceCase{"GermanWithItsCatalog", {"", "", "", "de_DE.UTF-8"}, {"en", "ko", "de"}, kGenerated, {"de"}},
        ChoiceCase{"TerritoryCatalogFirst",
                   {"", "", "", "de_AT.UTF-8"},
                   {"en", "de", "de_AT"},
                   {"de_AT.UTF-8"},
                   {"de_AT", "de"}},
        ChoiceCase{"UnknownLocaleKeepsTheSource", {"", "", "", "xx_YY.UTF-8"}, kOurs, kGenerated, {}},
        ChoiceCase{"LocaleNotGeneratedKeepsItsCatalog", {"", "", "", "en_AU.UTF-8"}, kOurs, kGenerated, {"en"}},
        ChoiceCase{"KoreanNotGeneratedKeepsItsCatalog", {"", "", "", "ko_KR.UTF-8"}, kOurs, {}, {"ko"}},
        ChoiceCase{"GermanNotGeneratedKeepsTheSource", {"", "", "", "de_AT.UTF-8"}, kOurs, kGenerated, {}},
        ChoiceCase{"LanguageList", {"de:ko:en", "", "", "en_US.UTF-8"}, kOurs, kGenerated, {"ko", "en"}},
        ChoiceCase{"NonsenseLanguageUnderKorean", {"nonsense", "", "", "ko_KR.UTF-8"}, kOurs, kGenerated, {"ko"}},
        ChoiceCase{"NonsenseLanguageUnderGerman", {"nonsense", "", "", "de_DE.UTF-8"}, kOurs, kGenerated, {"en"}},
        ChoiceCase{"NonsenseLanguageUnderC", {"nonsense", "C", "", ""}, kOurs, kGenerated, {}},
        ChoiceCase{"NonsenseLanguageUnderCUtf8", {"nonsense", "C.UTF-8", "", ""}, kOurs, kGenerated, {}},
        ChoiceCase{"LanguageUnderCUtf8", {"en", "C.UTF-8", "", ""}, kOurs, kGenerated, {"en"}},
        ChoiceCase{"LanguageIgnoredUnderC", {"en", "C", "", ""}, kOurs, kGenerated, {}},
        ChoiceCase{"NoCatalogsAtAll", {"", "", "", "en_US.UTF-8"}, {}, kGenerated, {}},
        ChoiceCase{"EnglishMissingUnderGerman", {"", "", "", "de_DE.UTF-8"}, {"ko"}, kGenerated, {}},
        ChoiceCase{"KoreanMissingUnderKoreanKeepsTheSource", {"", "", "", "ko_KR.UTF-8"}, {"en"}, kGenerated, {}},
        ChoiceCase{"KoreanMissingInTheListKeepsTheSource", {"ko", "", "", "ko_KR.UTF-8"}, {"en"}, kGenerated, {}}),
    [](const testing::TestParamInfo<ChoiceCase>& info) { return info.param.name; });

TEST_F(UsesLanguage, ADamagedCatalogIsPassedOver)
{
    const CatalogSource source = [](const std::string& name) -> std::optional<std::string> {
        if (name == "de")
            return std::string("\xde\x12\x04\x95 damaged beyond its header, long enough");
        if (name == "en")
            return TestCatalog::Compiled({{"추가 (&A)", "&Add"}});
        return std::nullopt;
    };
    EXPECT_EQ(UseLanguage({"de:en", "", "", "de_DE.UTF-8"}, source, {}), std::vector<std::string>{"en"});
    EXPECT_EQ(Tr("추가 (&A)"), "&Add");
}

// A catalog without an entry leaves it to the next, as gettext does; with none, the source text shows.
TEST_F(UsesLanguage, EachTextComesFromTheFirstCatalogThatHasIt)
{
    const CatalogSource source = [](const std::string& name) -> std::optional<std::string> {
        if (name == "de")
            return TestCatalog::Compiled({{"추가 (&A)", "&Hinzufügen"}});
        if (name == "en")
            return TestCatalog::Compiled({{"추가 (&A)", "&Add"}, {"수정 (&M)", "&Modify"}});
        return std::nullopt;
    };
    ASSERT_EQ(UseLanguage({"de:en", "", "", "de_DE.UTF-8"}, source, {}), (std::vector<std::string>{"de", "en"}));
    EXPECT_EQ(Tr("추가 (&A)"), "&Hinzufügen");
    EXPECT_EQ(Tr("수정 (&M)"), "&Modify");
    EXPECT_EQ(Tr("제거 (&D)"), "제거 (&D)");
    EXPECT_EQ(ProgramLanguage(), "de");
}

TEST_F(UsesLanguage, CatalogFoldersReadTheBuiltCatalogs)
{
    const CatalogSource source = CatalogFolders({"/nonexistent", kCatalogDir});
    EXPECT_TRUE(source("en").has_value());
    EXPECT_TRUE(source("ko").has_value());
    EXPECT_FALSE(source("de").has_value());
    // Never a path out of the folders.
    EXPECT_FALSE(source("../locale/en").has_value());
    ASSERT_EQ(UseLanguage({"", "", "", "en_US.UTF-8"}, source, {}), std::vector<std::string>{"en"});
    EXPECT_EQ(Tr("바로가기 이름을 입력해주세요."), "Please enter a name for the shortcut.");
}

struct FormatCase {
    const char* name;
    std::string pattern;
    std::vector<std::string> arguments;
    std::string text;
};

class FormatTextTest : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatTextTest, FillsThePlaceholders)
{
    const auto& a = GetParam().arguments;
    const std::string_view none;
    const std::string text = FormatText(
        GetParam().pattern, {a.size() > 0 ? a[0] : none, a.size() > 1 ? a[1] : none, a.size() > 2 ? a[2] : none});
    EXPECT_EQ(text, GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FormatTextTest,
    testing::Values(
        FormatCase{"InOrder", "%s entries of version %s", {"3", "2"}, "3 entries of version 2"},
        FormatCase{"Numbered", "버전 %2$s의 항목 %1$s개를 %3$s에", {"3", "2", "a.xml"}, "버전 2의 항목 3개를 a.xml에"},
        FormatCase{"Percent", "100%% of %s", {"it"}, "100% of it"},
        FormatCase{"ArgumentsAreNotFormats", "'%s' and %s", {"%s%2$s%%", "x"}, "'%s%2$s%%' and x"},
        FormatCase{"MissingArgumentIsEmpty", "%s/%s/%s/%s", {"a", "b", "c"}, "a/b/c/"},
        FormatCase{"NumberBeyondTheArguments", "%9$s|%0$s|%100$s", {"a"}, "|%0$s|%100$s"},
        FormatCase{"OtherConversionsStay", "%d %x %", {"a"}, "%d %x %"},
        FormatCase{"NoPlaceholders", "프로그램 경로", {"a"}, "프로그램 경로"}),
    [](const testing::TestParamInfo<FormatCase>& info) { return info.param.name; });

TEST(Placeholders, AreNumberedAsFormatTextReadsThem)
{
    std::vector<int> arguments;
    for (const Placeholder& placeholder : PlaceholdersOf("%s %% %2$s %s %3$d %12$s"))
        arguments.push_back(placeholder.argument);
    EXPECT_EQ(arguments, (std::vector<int>{1, 0, 2, 2, 12}));
}

} // namespace
