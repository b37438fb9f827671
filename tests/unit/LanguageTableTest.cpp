// SPDX-License-Identifier: MIT
// The language of each kind of text (a control, a message, the question before ending, --help and a usage error)
// under the locales users have, with the build's catalogs and this system's locales: Korean under a Korean locale,
// the texts as they are (Korean windows, English command line) under C and a locale that does not exist, English
// under any other.
#include "app/CDialog.h"
#include "app/CQuillrunDlg.h"
#include "app/CommandLine.h"
#include "app/Resources.h"
#include "app/Texts.h"

#include "TestPaths.h"
#include "vorn/SystemLocale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

enum class Language { Korean, English, Source };

struct TableRow {
    const char* name;
    LanguageEnvironment environment;
    Language windows;
    Language commandLine;
};

std::string AddButtonText()
{
    const Platform::DialogTemplate dialog = TranslatedTemplate(Resources::MainDialog());
    const auto add =
        std::find_if(dialog.controls.begin(), dialog.controls.end(),
                     [](const Platform::ControlTemplate& control) { return control.id == Resources::kIdAdd; });
    return add == dialog.controls.end() ? std::string() : std::string(add->text);
}

class LanguageTable : public testing::TestWithParam<TableRow> {
protected:
    void SetUp() override
    {
        for (const char* locale : {"ko_KR.UTF-8", "en_US.UTF-8", "de_DE.UTF-8"})
            ASSERT_TRUE(Vorn::SystemHasLocale(locale))
                << "the system lacks " << locale << ": scripts/setup.sh makes it";
        ASSERT_FALSE(Vorn::SystemHasLocale("xx_YY.UTF-8"));
        (void)UseLanguage(GetParam().environment, CatalogFolders({kCatalogDir}), Vorn::SystemHasLocale);
    }
    void TearDown() override { UseLanguage({}, {}, {}); }
};

TEST_P(LanguageTable, EachKindOfTextIsInTheLanguageOfTheLocale)
{
    const bool englishWindows = GetParam().windows == Language::English;
    EXPECT_EQ(AddButtonText(), englishWindows ? "&Add" : "추가 (&A)");
    EXPECT_EQ(Tr(kMsgNoName),
              englishWindows ? "Please enter a name for the shortcut." : "바로가기 이름을 입력해주세요.");
    EXPECT_EQ(Tr(kMsgUnsavedList),
              englishWindows ? "The shortcut list is not saved to a file yet.\nSave it before quitting?"
                             : "바로가기 목록이 아직 파일로 저장되지 않았습니다.\n종료하기 전에 저장하시겠습니까?");

    const bool koreanCommandLine = GetParam().commandLine == Language::Korean;
    const std::string help = HelpText("Quillrun");
    EXPECT_TRUE(help.starts_with(koreanCommandLine ? "사용법: Quillrun [--desktop] [--hidden]\n  또는: Quillrun"
                                                   : "Usage: Quillrun [--desktop] [--hidden]\n  or:  Quillrun"))
        << help;
    EXPECT_NE(help.find(koreanCommandLine ? "이 도움말을 보여 주고 끝냅니다" : "display this help and exit"),
              std::string::npos);
    const std::string_view unknown[] = {"--bogus"};
    EXPECT_EQ(ParseCommandLine(unknown).error,
              koreanCommandLine ? "알 수 없는 옵션 '--bogus'" : "unrecognized option '--bogus'");
    EXPECT_EQ(TryHelpText("Quillrun"), koreanCommandLine ? "자세한 내용은 'Quillrun --help'를 실행하세요.\n"
                                                         : "Try 'Quillrun --help' for more information.\n");
}

INSTANTIATE_TEST_SUITE_P(
    Locales, LanguageTable,
    testing::Values(
        TableRow{"Korean", {"", "", "", "ko_KR.UTF-8"}, Language::Korean, Language::Korean},
        TableRow{"C", {"", "", "", "C"}, Language::Source, Language::Source},
        TableRow{"CUtf8", {"", "C.UTF-8", "", ""}, Language::Source, Language::Source},
        TableRow{"Unset", {}, Language::Source, Language::Source},
        TableRow{"EnglishUs", {"", "", "", "en_US.UTF-8"}, Language::English, Language::English},
        TableRow{"German", {"", "", "", "de_DE.UTF-8"}, Language::English, Language::English},
        TableRow{
            "GermanMessagesUnderKorean", {"", "", "de_DE.UTF-8", "ko_KR.UTF-8"}, Language::English, Language::English},
        TableRow{"BrokenLocale", {"", "", "", "xx_YY.UTF-8"}, Language::Source, Language::Source},
        TableRow{
            "NonsenseLanguageUnderKorean", {"qq:zz_ZZ", "", "", "ko_KR.UTF-8"}, Language::Korean, Language::Korean},
        TableRow{
            "NonsenseLanguageUnderEnglish", {"qq:zz_ZZ", "", "", "en_US.UTF-8"}, Language::English, Language::English},
        TableRow{"LanguageListUnderGerman", {"de:ko:en", "", "", "de_DE.UTF-8"}, Language::Korean, Language::Korean},
        TableRow{"LanguageIgnoredUnderC", {"ko", "C", "", ""}, Language::Source, Language::Source}),
    [](const testing::TestParamInfo<TableRow>& info) { return info.param.name; });

} // namespace
