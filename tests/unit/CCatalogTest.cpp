// SPDX-License-Identifier: MIT
#include "app/CCatalog.h"

#include "TestPaths.h"
#include "tests/unit/CatalogFile.h"
#include "vorn/RegularFile.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using TestCatalog::Compiled;
using TestCatalog::Entries;
using TestCatalog::PutWord;

const Entries kEntries = {
    {"", "Content-Type: text/plain; charset=UTF-8\n"},
    {"추가 (&A)", "&Add"},
    {"제거 (&D)", "&Remove"},
    {"no entry named '%s'", "이름이 '%s'인 항목이 없습니다"},
    {"%s entries of version %s merged back into %s", "버전 %2$s의 항목 %1$s개를 %3$s에 다시 합쳤습니다"},
};

std::string BuiltCatalog(const std::string& language)
{
    std::string bytes;
    EXPECT_TRUE(Vorn::ReadRegularFile(std::string(kCatalogDir) + "/" + language + "/LC_MESSAGES/quillrun.mo",
                                      Vorn::LinkPolicy::Follow, CCatalog::kMaxBytes, bytes))
        << "the build's " << language << " catalog";
    return bytes;
}

TEST(CCatalog, FindsEachTranslationOfEitherByteOrder)
{
    for (const bool bigEndian : {false, true}) {
        CCatalog catalog;
        ASSERT_TRUE(catalog.Load(Compiled(kEntries, bigEndian)));
        EXPECT_EQ(catalog.Size(), 4u);
        EXPECT_EQ(catalog.Find("추가 (&A)"), "&Add");
        EXPECT_EQ(catalog.Find("제거 (&D)"), "&Remove");
        EXPECT_EQ(catalog.Find("%s entries of version %s merged back into %s"),
                  "버전 %2$s의 항목 %1$s개를 %3$s에 다시 합쳤습니다");
        // The header is no text, and an id is found whole or not at all.
        EXPECT_EQ(catalog.Find(""), std::nullopt);
        EXPECT_EQ(catalog.Find("추가"), std::nullopt);
        EXPECT_EQ(catalog.Find("추가 (&A) "), std::nullopt);
    }
}

TEST(CCatalog, FindsIdsOfACatalogOutOfOrder)
{
    Entries reversed(kEntries.rbegin(), kEntries.rend());
    CCatalog catalog;
    ASSERT_TRUE(catalog.Load(Compiled(reversed)));
    for (const auto& [id, text] : kEntries) {
        if (!id.empty()) {
            EXPECT_EQ(catalog.Find(id), text) << id;
        }
    }
}

struct LeftOutCase {
    const char* name;
    std::string id;
    std::string text;
};

class CCatalogLeavesOut : public testing::TestWithParam<LeftOutCase> {};

// An entry that could not be shown as it stands is left out, and its source text shows; the rest of the catalog holds.
TEST_P(CCatalogLeavesOut, AnEntryThatCannotStand)
{
    Entries entries = kEntries;
    entries.emplace_back(GetParam().id, GetParam().text);
    CCatalog catalog;
    ASSERT_TRUE(catalog.Load(Compiled(entries)));
    EXPECT_EQ(catalog.Find(GetParam().id), std::nullopt);
    EXPECT_EQ(catalog.Find("추가 (&A)"), "&Add");
}

INSTANTIATE_TEST_SUITE_P(Cases, CCatalogLeavesOut,
                         testing::Values(LeftOutCase{"Untranslated", "설정 저장 (&S)", ""},
                                         LeftOutCase{"NotUtf8", "설정 저장 (&S)", "&Save \xff list"},
                                         LeftOutCase{"PlaceholderAdded", "설정 저장 (&S)", "&Save %s"},
                                         LeftOutCase{"PlaceholderDropped", "version %s is not a list file",
                                                     "version is not a list file"},
                                         LeftOutCase{"PlaceholderDoubled", "version %s is not a list file", "%s %s"},
                                         LeftOutCase{"ArgumentRenumbered", "cannot write %s", "%2$s"},
                                         LeftOutCase{"PluralForms", std::string("one file\0%s files", 17), "a file"},
                                         LeftOutCase{"Context",
                                                     "menu\x04"
                                                     "Exit",
                                                     "Quit"}),
                         [](const testing::TestParamInfo<LeftOutCase>& info) { return info.param.name; });

struct DamageCase {
    const char* name;
    void (*damage)(std::string& bytes);
};

class CCatalogRefuses : public testing::TestWithParam<DamageCase> {};

// A damaged file is refused whole, never followed outside itself.
TEST_P(CCatalogRefuses, ADamagedFile)
{
    std::string bytes = Compiled(kEntries);
    GetParam().damage(bytes);
    CCatalog catalog;
    EXPECT_FALSE(catalog.Load(bytes));
    EXPECT_EQ(catalog.Size(), 0u);
    EXPECT_EQ(catalog.Find("추가 (&A)"), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CCatalogRefuses,
    testing::Values(
        DamageCase{"Empty", [](std::string& bytes) { bytes.clear(); }},
        DamageCase{"ShorterThanItsHeader", [](std::string& bytes) { bytes.resize(27); }},
        DamageCase{"WrongMagic", [](std::string& bytes) { bytes[0] = 'x'; }},
        DamageCase{"LaterRevision", [](std::string& bytes) { PutWord(bytes, 4, 2u << 16, false); }},
        DamageCase{"CountBeyondTheFile", [](std::string& bytes) { PutWord(bytes, 8, 0x10000000, false); }},
        DamageCase{"CountThatOverflows", [](std::string& bytes) { PutWord(bytes, 8, 0xFFFFFFFF, false); }},
        DamageCase{"IdTableBeyondTheFile", [](std::string& bytes) { PutWord(bytes, 12, 0xFFFFFFF0, false); }},
        DamageCase{"TextTableBeyondTheFile", [](std::string& bytes) { PutWord(bytes, 16, 0xFFFFFFF0, false); }},
        DamageCase{"IdBeyondTheFile", [](std::string& bytes) { PutWord(bytes, 28 + 8 + 4, 0x7FFFFF00, false); }},
        DamageCase{"TextBeyondTheFile", [](std::string& bytes) { PutWord(bytes, 28 + 40 + 8 + 4, 0x7FFFFF00, false); }},
        DamageCase{"TextLengthBeyondTheFile",
                   [](std::string& bytes) { PutWord(bytes, 28 + 40 + 8, 0xFFFFFFFF, false); }},
        DamageCase{"TextWithoutItsNul", [](std::string& bytes) { bytes.back() = 'x'; }},
        DamageCase{"CutInTheLastText", [](std::string& bytes) { bytes.resize(bytes.size() - 3); }},
        DamageCase{"LargerThanACatalog", [](std::string& bytes) { bytes.resize(CCatalog::kMaxBytes + 1, '\0'); }}),
    [](const testing::TestParamInfo<DamageCase>& info) { return info.param.name; });

TEST(CCatalog, ALoadThatFailsLeavesNothingOfAnEarlierOne)
{
    CCatalog catalog;
    ASSERT_TRUE(catalog.Load(Compiled(kEntries)));
    EXPECT_FALSE(catalog.Load("not a catalog at all, but long enough"));
    EXPECT_EQ(catalog.Find("추가 (&A)"), std::nullopt);
}

// The build's own catalogs, cut at every length within the header and the tables and at every few bytes of the
// strings, and with bytes changed at random: each load either refuses or gives texts of the file, and never reads
// outside it (which the sanitizer builds would catch).
TEST(CCatalog, EveryCutAndChangeOfTheBuiltCatalogsIsSafe)
{
    std::mt19937 random(20240601);
    for (const char* language : {"en", "ko"}) {
        const std::string whole = BuiltCatalog(language);
        ASSERT_GT(whole.size(), 1000u);
        CCatalog catalog;
        ASSERT_TRUE(catalog.Load(whole));
        ASSERT_GT(catalog.Size(), 80u);
        const size_t tables = 28 + 16 * (catalog.Size() + 1);
        for (size_t length = 0; length < whole.size(); length += length < tables ? 1 : 11) {
            CCatalog cut;
            if (cut.Load(whole.substr(0, length))) {
                EXPECT_LE(cut.Size(), catalog.Size());
            }
        }
        for (int round = 0; round < 500; ++round) {
            std::string changed = whole;
            for (int flips = 1 + static_cast<int>(random() % 4); flips > 0; --flips)
                changed[random() % changed.size()] = static_cast<char>(random());
            CCatalog damaged;
            if (damaged.Load(changed))
                (void)damaged.Find("추가 (&A)");
        }
    }
}

TEST(CCatalog, TheBuiltCatalogsTranslateBothKindsOfText)
{
    CCatalog english, korean;
    ASSERT_TRUE(english.Load(BuiltCatalog("en")));
    ASSERT_TRUE(korean.Load(BuiltCatalog("ko")));
    EXPECT_EQ(english.Find("추가 (&A)"), "&Add");
    EXPECT_EQ(korean.Find("추가 (&A)"), "추가 (&A)");
    EXPECT_EQ(english.Find("no entry named '%s'"), "no entry named '%s'");
    EXPECT_EQ(korean.Find("no entry named '%s'"), "이름이 '%s'인 항목이 없습니다");
    EXPECT_EQ(english.Size(), korean.Size());
}

} // namespace
