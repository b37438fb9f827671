// SPDX-License-Identifier: MIT
#include "app/DesktopEntry.h"

#ifndef _WIN32
#include "platform/posix/Launcher.h"
#include "vorn/SystemError.h"

#include <unistd.h>
#endif

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

void PrintTo(const DesktopEntry& entry, std::ostream* out)
{
    *out << "{name=" << entry.name << " program=" << entry.program << " parameters=" << entry.parameters
         << " folder=" << entry.folder << " link=" << entry.link << "}";
}

namespace {

using testing::HasSubstr;

constexpr std::string_view kHead = "[Desktop Entry]\nType=Application\nName=Tool\n";

std::string WithHead(std::string_view rest)
{
    return std::string(kHead) + std::string(rest);
}

struct EntryCase {
    const char* name;
    std::string text;
    std::string locale;
    DesktopEntry entry;
};

class DesktopEntryParseTest : public testing::TestWithParam<EntryCase> {};

TEST_P(DesktopEntryParseTest, ReadsTheEntry)
{
    const DesktopEntryResult result = ParseDesktopEntry(GetParam().text, GetParam().locale);
    EXPECT_EQ(result.error, "");
    EXPECT_EQ(result.entry, GetParam().entry);
}

const std::string kLocalized = "[Desktop Entry]\nType=Application\nExec=tool\nName=Plain\nName[ko]=Korean\n"
                               "Name[ko_KR]=Korean in Korea\nName[sr@latin]=Serbian in Latin\n"
                               "Name[sr_RS@latin]=Serbian in Serbia in Latin\nName[de_DE]=German\n";

INSTANTIATE_TEST_SUITE_P(
    Entries, DesktopEntryParseTest,
    testing::Values(
        EntryCase{"Minimal", WithHead("Exec=tool\n"), "", {"Tool", "tool", "", "", false}},
        EntryCase{"ArgumentsAsTheyAre",
                  WithHead("Exec=/usr/bin/tool --mode=fast -v\n"),
                  "",
                  {"Tool", "/usr/bin/tool", "--mode=fast -v", "", false}},
        EntryCase{"FieldCodesWrittenForTheLauncher",
                  WithHead("Exec=tool --new %U %F --title %c %i\nIcon=a b\nName[ko]=도구\n"),
                  "ko_KR.UTF-8",
                  {"도구", "tool", "--new --title 도구 --icon 'a b'", "", false}},
        EntryCase{"PercentPercentIsAPercentInAndOutOfQuotes",
                  WithHead("Exec=tool 100%% \"50%% off\"\n"),
                  "",
                  {"Tool", "tool", "100% '50% off'", "", false}},
        // The string escapes come first: \\\\ is one backslash in quotes, \\$ a dollar sign.
        EntryCase{"QuotingUndoneAndWrittenForTheLauncher",
                  WithHead(R"(Exec="/opt/my tool/run" "two words" "say \"hi\"" "cost \\$5" "a\\\\b" "tick\\`")"
                           "\n"),
                  "",
                  {"Tool", "/opt/my tool/run", R"('two words' 'say "hi"' 'cost $5' 'a\b' 'tick`')", "", false}},
        EntryCase{"SingleQuoteAndEmptyArgument",
                  WithHead("Exec=tool \"it's\" \"\"\n"),
                  "",
                  {"Tool", "tool", R"('it'\''s' '')", "", false}},
        EntryCase{"StringEscapesOfTheValues",
                  "[Desktop Entry]\nType=Application\nName=Tab\\tName\\s\\\\\nExec=tool\\s-x\n",
                  "",
                  {"Tab\tName \\", "tool", "-x", "", false}},
        EntryCase{
            "Path", WithHead("Exec=tool\nPath=/srv/work space\n"), "", {"Tool", "tool", "", "/srv/work space", false}},
        EntryCase{"CommentsBlanksSpacesAndCrLf",
                  "# made by hand\r\n\r\n[Desktop Entry]\r\nType = Application\r\n  Name =  Spaced \r\n"
                  "# Exec=wrong\r\nExec= tool  -a   -b \r\n",
                  "",
                  {"Spaced", "tool", "-a -b", "", false}},
        EntryCase{"OnlyTheDesktopEntryGroupCounts",
                  "Exec=before\n[Desktop Action new]\nName=Action\nExec=action\n[Desktop Entry]\nType=Application\n"
                  "Name=Main\nExec=main\n[X-Extra]\nExec=after\nPath=/nowhere\n",
                  "",
                  {"Main", "main", "", "", false}},
        EntryCase{
            "FirstValueOfARepeatedKey", WithHead("Exec=first\nExec=second\n"), "", {"Tool", "first", "", "", false}},
        EntryCase{"LinkGivesItsUrl",
                  "[Desktop Entry]\nType=Link\nName=Site\nURL=https://example.org/a\\sb\n",
                  "",
                  {"Site", "https://example.org/a b", "", "", true}},
        EntryCase{"LanguageAndCountry", kLocalized, "ko_KR.UTF-8", {"Korean in Korea", "tool", "", "", false}},
        EntryCase{"LanguageOnlyForAnotherCountry", kLocalized, "ko_KP.UTF-8", {"Korean", "tool", "", "", false}},
        EntryCase{"LanguageAlone", kLocalized, "ko", {"Korean", "tool", "", "", false}},
        EntryCase{"CountryAndModifier",
                  kLocalized,
                  "sr_RS.UTF-8@latin",
                  {"Serbian in Serbia in Latin", "tool", "", "", false}},
        EntryCase{
            "ModifierWithoutCountryMatch", kLocalized, "sr_ME@latin", {"Serbian in Latin", "tool", "", "", false}},
        EntryCase{"CountryOnlyKeyNeedsTheCountry", kLocalized, "de_AT.UTF-8", {"Plain", "tool", "", "", false}},
        EntryCase{"NoTranslation", kLocalized, "fr_FR.UTF-8", {"Plain", "tool", "", "", false}},
        EntryCase{"CLocale", kLocalized, "C", {"Plain", "tool", "", "", false}}),
    [](const testing::TestParamInfo<EntryCase>& info) { return std::string(info.param.name); });

struct RefusalCase {
    const char* name;
    std::string text;
    std::string error;
};

class DesktopEntryRefusalTest : public testing::TestWithParam<RefusalCase> {};

TEST_P(DesktopEntryRefusalTest, FillsNothingAndSaysWhy)
{
    const DesktopEntryResult result = ParseDesktopEntry(GetParam().text, "");
    EXPECT_EQ(result.error, GetParam().error);
    EXPECT_EQ(result.entry, DesktopEntry{});
}

INSTANTIATE_TEST_SUITE_P(
    Malformed, DesktopEntryRefusalTest,
    testing::Values(
        RefusalCase{"NoGroup", "Type=Application\nName=Tool\nExec=tool\n", "[Desktop Entry] 그룹이 없습니다."},
        RefusalCase{"OtherGroupOnly", "[Desktop Action x]\nType=Application\nName=Tool\nExec=tool\n",
                    "[Desktop Entry] 그룹이 없습니다."},
        RefusalCase{"Empty", "", "[Desktop Entry] 그룹이 없습니다."},
        RefusalCase{"NoExec", std::string(kHead), "Exec 키가 없습니다."},
        RefusalCase{"EmptyExec", WithHead("Exec=\n"), "Exec 키에 프로그램이 없습니다."},
        RefusalCase{"ExecOfFieldCodesOnly", WithHead("Exec=%U\n"), "Exec 키에 프로그램이 없습니다."},
        RefusalCase{"UnbalancedQuote", WithHead("Exec=tool \"open\n"), "Exec 키의 따옴표가 닫히지 않았습니다."},
        RefusalCase{"EscapedClosingQuote", WithHead("Exec=tool \"open\\\"\n"), "Exec 키의 따옴표가 닫히지 않았습니다."},
        RefusalCase{"UnbalancedSingleQuote", WithHead("Exec=bash -c 'sudo shutdown now\n"),
                    "Exec 키의 따옴표가 닫히지 않았습니다."},
        RefusalCase{"SingleQuoteClosingDoubleQuotes", WithHead("Exec=tool \"open'\n"),
                    "Exec 키의 따옴표가 닫히지 않았습니다."},
        RefusalCase{"TrailingBackslash", WithHead("Exec=tool \\\\\n"), "Exec 키가 백슬래시(\\)로 끝납니다."},
        RefusalCase{"TrailingLoneBackslash", WithHead("Exec=tool \\\n"), "Exec 키가 백슬래시(\\)로 끝납니다."},
        RefusalCase{"QuotedFieldCodeOnly", WithHead("Exec=\"%u\"\n"), "Exec 키에 프로그램이 없습니다."},
        RefusalCase{"EmptyQuotedProgram", WithHead("Exec='' tool\n"), "Exec 키에 프로그램이 없습니다."},
        RefusalCase{"CommentOnly", WithHead("Exec=#tool\n"), "Exec 키에 프로그램이 없습니다."},
        RefusalCase{"FieldCodeOfAQuote", WithHead("Exec=tool '5%'\n"), "Exec 키에 알 수 없는 필드 코드가 있습니다."},
        RefusalCase{"UnknownFieldCode", WithHead("Exec=tool %z\n"), "Exec 키에 알 수 없는 필드 코드가 있습니다."},
        RefusalCase{"LonePercentAtTheEnd", WithHead("Exec=tool 5%\n"), "Exec 키에 알 수 없는 필드 코드가 있습니다."},
        RefusalCase{"NoType", "[Desktop Entry]\nName=Tool\nExec=tool\n", "Type 키가 없습니다."},
        RefusalCase{"Directory", "[Desktop Entry]\nType=Directory\nName=Tool\nExec=tool\n",
                    "응용 프로그램(Type=Application)이나 링크(Type=Link) 항목이 아닙니다."},
        RefusalCase{"NoName", "[Desktop Entry]\nType=Application\nName[ko]=도구\nExec=tool\n", "Name 키가 없습니다."},
        RefusalCase{"LinkWithoutUrl", "[Desktop Entry]\nType=Link\nName=Site\n", "URL 키가 없습니다."},
        RefusalCase{"NulByte", WithHead("Exec=tool") + std::string(1, '\0') + "x\n", "텍스트 파일이 아닙니다."}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

#ifndef _WIN32

namespace fs = std::filesystem;

// The launcher's own splitting gives every argument back from its quoted form, alone or among others.
TEST(QuoteArgumentTest, TheLaunchersSplittingUndoesIt)
{
    const std::vector<std::string> arguments{
        "plain", "--opt=1,2:3@x%y", "two words", "it's",    "",          "\"dq\"", "back\\slash",
        "$HOME", "`cmd`",           "tab\there", "line\nx", "한글 이름", "'",      "*?[]~#&;|<>()!{}"};
    std::string joined;
    for (const std::string& argument : arguments) {
        const std::string quoted = QuoteArgument(argument);
        EXPECT_EQ(Platform::Posix::SplitArguments(quoted), std::vector<std::string>{argument}) << quoted;
        joined += (joined.empty() ? "" : " ") + quoted;
    }
    EXPECT_EQ(Platform::Posix::SplitArguments(joined), arguments);
    EXPECT_EQ(QuoteArgument("--opt=1,2:3@x%y"), "--opt=1,2:3@x%y");
    EXPECT_EQ(QuoteArgument("한글"), "한글");
}

struct ExecCase {
    const char* name;
    // The Exec value as the file holds it, string escapes and all.
    std::string exec;
    std::vector<std::string> expected;
    // The other keys of the group; the name is Tool unless they give one.
    std::string keys = "Name=Tool\n";
    std::string locale = "";
    std::string location = "";
};

class DesktopEntryExecTest : public testing::TestWithParam<ExecCase> {};

// The program and the arguments that the launcher's splitting makes of the parameters are those the desktop passes.
TEST_P(DesktopEntryExecTest, TheLauncherPassesWhatTheDesktopPasses)
{
    const ExecCase& row = GetParam();
    const std::string text = "[Desktop Entry]\nType=Application\n" + row.keys + "Exec=" + row.exec + "\n";
    const DesktopEntryResult result = ParseDesktopEntry(text, row.locale, row.location);
    ASSERT_EQ(result.error, "");
    std::vector<std::string> arguments{result.entry.program};
    for (std::string& argument : Platform::Posix::SplitArguments(result.entry.parameters))
        arguments.push_back(std::move(argument));
    EXPECT_EQ(arguments, row.expected) << result.entry.parameters;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, DesktopEntryExecTest,
    testing::Values(
        // Lines that break the rules (single quotes and backslashes belong in double quotes) read as the shell does.
        ExecCase{"BashDashCInSingleQuotes", "bash -c 'sudo shutdown now'", {"bash", "-c", "sudo shutdown now"}},
        ExecCase{"OlderWineExport",
                 R"(wine C:\\\\ProgramData\\\\Microsoft\\\\Windows\\\\Start\\ Menu\\\\Programs\\\\Foo\\\\Foo.lnk)",
                 {"wine", R"(C:\ProgramData\Microsoft\Windows\Start Menu\Programs\Foo\Foo.lnk)"}},
        ExecCase{"WineExport",
                 R"(env WINEPREFIX="/home/u/.wine" wine C:\\\\windows\\\\command\\\\start.exe /Unix )"
                 "/home/u/.wine/dosdevices/c:/users/Public/Desktop/Foo.lnk",
                 {"env", "WINEPREFIX=/home/u/.wine", "wine", R"(C:\windows\command\start.exe)", "/Unix",
                  "/home/u/.wine/dosdevices/c:/users/Public/Desktop/Foo.lnk"}},
        ExecCase{"SingleQuotedProgram", "'/opt/My App/app' --flag", {"/opt/My App/app", "--flag"}},
        ExecCase{"QuotesJoinInOneWord", R"(tool 'it'\\''s' --x="a b"'c d')", {"tool", "it's", "--x=a bc d"}},
        ExecCase{"BackslashesOutsideAndInsideQuotes",
                 R"(tool "C:\\Temp" 'a\\\\b' a\\ b \$HOME)",
                 {"tool", R"(C:\Temp)", R"(a\\b)", "a b", "$HOME"}},
        ExecCase{"Newlines", R"(tool a\nb c\\\nd "e\\\nf" g\n#h "i\nj)", {"tool", "a", "b", "cd", "e\nf", "g", "j"}},
        ExecCase{"CommentAfterASpace", R"(tool --flag #comment "text)", {"tool", "--flag"}},
        ExecCase{"HashInsideAWordOrQuoted", R"(tool a#b "#q" '#s')", {"tool", "a#b", "#q", "#s"}},
        ExecCase{"ShellSyntaxIsPassedLiterally",
                 R"x(tool $(reboot) ; ls | x > y & ~ *.txt "\\$(id)" "`id`")x",
                 {"tool", "$(reboot)", ";", "ls", "|", "x", ">", "y", "&", "~", "*.txt", "$(id)", "`id`"}},
        // Conforming lines.
        ExecCase{"ConformingQuoting",
                 R"("/opt/my tool/run" "two words" "say \"hi\"" "cost \\$5" "a\\\\b" "tick\\`" "it's")",
                 {"/opt/my tool/run", "two words", R"(say "hi")", "cost $5", R"(a\b)", "tick`", "it's"}},
        ExecCase{"EmptyArguments", R"(tool "" '' x)", {"tool", "", "", "x"}},
        ExecCase{"BlanksAndNonAscii", "도구\\t -a\\s\\s\"한글 이름\"", {"도구", "-a", "한글 이름"}},
        ExecCase{"PercentSigns", R"(tool 100%% "50%% off" '%%' 5\\%%)", {"tool", "100%", "50% off", "%", "5%"}},
        // Field codes.
        ExecCase{"FilesAndUrlsAndDeprecatedCodesGiveNothing",
                 "tool --new %U %f %F %u %d %D %n %N %v %m last",
                 {"tool", "--new", "last"}},
        ExecCase{
            "QuotedFieldCodeIsTheBareCode", R"(/usr/bin/vsls-launcher "%u" --x)", {"/usr/bin/vsls-launcher", "--x"}},
        ExecCase{"FieldCodeInAQuotedCommand",
                 R"(sh -c "tool %f" bash -c 'exec tool %U')",
                 {"sh", "-c", "tool ", "bash", "-c", "exec tool "}},
        ExecCase{"TranslatedName",
                 "konversation -qwindowtitle %c",
                 {"konversation", "-qwindowtitle", "콘버세이션 채팅"},
                 "Name=Konversation\nName[ko]=콘버세이션 채팅\n",
                 "ko_KR.UTF-8"},
        ExecCase{"QuotedNameIsOneArgument",
                 R"(tool "%c" "--title=%c" x%cy)",
                 {"tool", "My Tool", "--title=My Tool", "xMy Tooly"},
                 "Name=My Tool\n"},
        ExecCase{"EmptyName", "tool %c x", {"tool", "", "x"}, "Name=\n"},
        ExecCase{"IconAsTwoArguments",
                 "kate %i -b %U",
                 {"kate", "--icon", "/usr/share/icons/my kate.png", "-b"},
                 "Name=Kate\nIcon=/usr/share/icons/my\\skate.png\n"},
        ExecCase{"TranslatedIcon", "tool %i", {"tool", "--icon", "도구"}, "Name=T\nIcon=tool\nIcon[ko]=도구\n", "ko"},
        ExecCase{"IconJoinsTheWordsAround",
                 "tool --icon=%i. \"%i\"",
                 {"tool", "--icon=--icon", "ic.", "--icon", "ic"},
                 "Name=T\nIcon=ic\n"},
        ExecCase{"NoIconKey", "tool %i -x", {"tool", "-x"}},
        ExecCase{"EmptyIconKey", "tool %i -x", {"tool", "-x"}, "Name=T\nIcon=\n"},
        ExecCase{"Location",
                 "tool --entry %k",
                 {"tool", "--entry", "/home/u/My Entries/tool.desktop"},
                 "Name=T\n",
                 "",
                 "/home/u/My Entries/tool.desktop"},
        ExecCase{"NoLocation", "tool --entry %k", {"tool", "--entry"}}),
    [](const testing::TestParamInfo<ExecCase>& info) { return std::string(info.param.name); });

class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "quillrun-desktop-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~TempFolder()
    {
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    std::string Write(const std::string& name, const std::string& text) const
    {
        const fs::path path = m_path / name;
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }
    const fs::path& Path() const { return m_path; }

private:
    fs::path m_path;
};

// Sets an environment variable for the test's length; unset when the value is none.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        Set(value);
    }
    ~ScopedEnv() { Set(m_old); }

private:
    void Set(const std::optional<std::string>& value)
    {
        if (value)
            setenv(m_name, value->c_str(), 1);
        else
            unsetenv(m_name);
    }
    const char* m_name;
    std::optional<std::string> m_old;
};

struct LocaleCase {
    const char* name;
    std::optional<std::string> all;
    std::optional<std::string> messages;
    std::optional<std::string> lang;
    std::string locale;
};

class MessagesLocaleTest : public testing::TestWithParam<LocaleCase> {};

TEST_P(MessagesLocaleTest, FirstOfLcAllLcMessagesLangThatIsSet)
{
    ScopedEnv all("LC_ALL", GetParam().all);
    ScopedEnv messages("LC_MESSAGES", GetParam().messages);
    ScopedEnv lang("LANG", GetParam().lang);
    EXPECT_EQ(MessagesLocale(), GetParam().locale);
}

INSTANTIATE_TEST_SUITE_P(Variables, MessagesLocaleTest,
                         testing::Values(LocaleCase{"LcAll", "ko_KR.UTF-8", "de_DE", "fr_FR", "ko_KR.UTF-8"},
                                         LocaleCase{"EmptyLcAllIsUnset", "", "de_DE", "fr_FR", "de_DE"},
                                         LocaleCase{"Lang", std::nullopt, std::nullopt, "fr_FR.UTF-8", "fr_FR.UTF-8"},
                                         LocaleCase{"None", std::nullopt, std::nullopt, std::nullopt, ""}),
                         [](const testing::TestParamInfo<LocaleCase>& info) { return std::string(info.param.name); });

TEST(ReadDesktopEntryTest, TakesTheUsersLanguageAndFindsTheProgramOnThePath)
{
    TempFolder folder;
    const std::string program = folder.Write("quillrun-drop-tool", "#!/bin/sh\n");
    fs::permissions(program, fs::perms::owner_all);
    ScopedEnv path("PATH", "/nonexistent:" + folder.Path().string());
    ScopedEnv all("LC_ALL", "ko_KR.UTF-8");

    const std::string entry =
        folder.Write("tool.desktop", "[Desktop Entry]\nType=Application\nName=Tool\nName[ko]=도구\n"
                                     "Exec=quillrun-drop-tool --open %F\n");
    const DesktopEntryResult found = ReadDesktopEntry(entry);
    EXPECT_EQ(found.error, "");
    EXPECT_EQ(found.entry, (DesktopEntry{"도구", program, "--open", "", false}));

    // Not on the path: the name as written, which the launcher looks up again at the start.
    const std::string missing =
        folder.Write("missing.desktop", "[Desktop Entry]\nType=Application\nName=M\nExec=quillrun-no-such-tool\n");
    EXPECT_EQ(ReadDesktopEntry(missing).entry.program, "quillrun-no-such-tool");
    // A program with a folder, and a link's URL, are not looked up.
    const std::string relative =
        folder.Write("relative.desktop", "[Desktop Entry]\nType=Application\nName=R\nExec=./quillrun-drop-tool\n");
    EXPECT_EQ(ReadDesktopEntry(relative).entry.program, "./quillrun-drop-tool");
    const std::string link =
        folder.Write("link.desktop", "[Desktop Entry]\nType=Link\nName=L\nURL=quillrun-drop-tool\n");
    EXPECT_EQ(ReadDesktopEntry(link).entry.program, "quillrun-drop-tool");
}

TEST(ReadDesktopEntryTest, TheEntrysLocationIsItsFilesAbsolutePath)
{
    TempFolder folder;
    const std::string entry = folder.Write("my entry.desktop", WithHead("Exec=/bin/tool --entry %k\n"));
    const std::string relative = fs::path(entry).lexically_relative(fs::current_path()).string();
    ASSERT_FALSE(relative.empty());
    ASSERT_NE(relative.front(), '/');

    for (const std::string& path : {entry, relative}) {
        const DesktopEntryResult read = ReadDesktopEntry(path);
        ASSERT_EQ(read.error, "") << path;
        EXPECT_EQ(Platform::Posix::SplitArguments(read.entry.parameters), (std::vector<std::string>{"--entry", entry}))
            << path;
    }
}

TEST(ReadDesktopEntryTest, RefusesFilesOverTheBoundAndUnreadableOnes)
{
    TempFolder folder;
    const std::string body = WithHead("Exec=tool\n");
    const std::string padding(kMaxDesktopEntrySize - body.size() - 1, 'x');
    const std::string atTheBound = folder.Write("bound.desktop", body + "#" + padding);
    ASSERT_EQ(fs::file_size(atTheBound), kMaxDesktopEntrySize);
    EXPECT_EQ(ReadDesktopEntry(atTheBound).error, "");

    const std::string tooLarge = folder.Write("large.desktop", body + "#" + padding + "x");
    const DesktopEntryResult large = ReadDesktopEntry(tooLarge);
    EXPECT_THAT(large.error, HasSubstr("64 KiB"));
    EXPECT_EQ(large.entry, DesktopEntry{});

    EXPECT_EQ(ReadDesktopEntry((folder.Path() / "gone.desktop").string()).error, Vorn::SystemErrorText(ENOENT));
    const std::string locked = folder.Write("locked.desktop", body);
    fs::permissions(locked, fs::perms::none);
    if (geteuid() != 0) { // root reads it all the same
        EXPECT_EQ(ReadDesktopEntry(locked).error, Vorn::SystemErrorText(EACCES));
    }
}

TEST(IsDesktopEntryFileTest, AnExistingFileNamedDotDesktop)
{
    TempFolder folder;
    EXPECT_TRUE(IsDesktopEntryFile(folder.Write("a.desktop", "")));
    EXPECT_FALSE(IsDesktopEntryFile(folder.Write("a.desktop.txt", "")));
    EXPECT_FALSE(IsDesktopEntryFile(folder.Write("a.Desktop", "")));
    EXPECT_FALSE(IsDesktopEntryFile((folder.Path() / "missing.desktop").string()));
    fs::create_directory(folder.Path() / "folder.desktop");
    EXPECT_FALSE(IsDesktopEntryFile((folder.Path() / "folder.desktop").string()));
}

#endif

} // namespace
