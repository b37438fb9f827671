// SPDX-License-Identifier: MIT
// The Windows program's language: the catalogs it carries as resources, the locale names of user-interface
// languages, and the choice by the session's user-interface language (Korean under Wine with a Korean LANG; the
// English session runs the last test again with an English one).
#include "platform/win32/Win32Language.h"

#include "app/CCatalog.h"
#include "app/CQuillrunDlg.h"
#include "app/Texts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

TEST(Win32Language, TheExecutableCarriesEachCatalog)
{
    const CatalogSource catalogs = Platform::ResourceCatalogs();
    for (const char* language : {"en", "ko"}) {
        std::optional<std::string> bytes = catalogs(language);
        ASSERT_TRUE(bytes.has_value()) << language;
        CCatalog catalog;
        ASSERT_TRUE(catalog.Load(std::move(*bytes))) << language;
        EXPECT_EQ(catalog.Find("추가 (&A)"), std::string(language) == "en" ? "&Add" : "추가 (&A)");
    }
    EXPECT_FALSE(catalogs("de").has_value());
    EXPECT_FALSE(catalogs("").has_value());
}

TEST(Win32Language, LocaleNamesAreSpelledAsLangSpellsThem)
{
    EXPECT_EQ(Platform::LocaleNameOf(MAKELANGID(LANG_KOREAN, SUBLANG_KOREAN)), "ko_KR");
    EXPECT_EQ(Platform::LocaleNameOf(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)), "en_US");
    EXPECT_EQ(Platform::LocaleNameOf(MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN_AUSTRIAN)), "de_AT");
    // A language id of no language Windows knows: Korean or English by its primary language.
    EXPECT_EQ(Platform::LocaleNameOf(MAKELANGID(LANG_KOREAN, 0x3E)), "ko_KR");
    EXPECT_EQ(Platform::LocaleNameOf(MAKELANGID(0x3E, 0x3E)), "en_US");
}

TEST(Win32Language, TheUserInterfaceLanguageChoosesTheCatalog)
{
    const char* expected = std::getenv("QUILLRUN_EXPECTED_LANGUAGE");
    const std::string language = expected ? expected : "ko";
    EXPECT_EQ(PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_KOREAN, language == "ko")
        << "the session's user-interface language is " << GetUserDefaultUILanguage();
    Platform::UseUserInterfaceLanguage();
    EXPECT_EQ(ProgramLanguage(), language);
    EXPECT_EQ(Tr(kMsgNoName),
              language == "en" ? "Please enter a name for the shortcut." : "바로가기 이름을 입력해주세요.");
    UseLanguage({}, {}, {});
}

} // namespace
