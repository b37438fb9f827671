// SPDX-License-Identifier: MIT
#include "app/CommandLine.h"
#include "app/Installation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Action = CommandLine::Action;

// One byte over the quick window's text bound.
const std::string kLongText(1025, 'a');

struct ParseCase {
    const char* name;
    std::vector<std::string_view> arguments;
    Action action;
    bool desktopStart;
    std::string runName;
    std::string listFile;
    std::string errorPart; // for UsageError: a part of the message
    std::string text = {}; // --find's or --match's
    size_t restoreNumber = 0;
    bool hiddenStart = false;
    bool autostartOn = false;
};

class ParseTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseTest, ReadsWhatTheStartIsAskedToDo)
{
    const ParseCase& c = GetParam();
    const CommandLine line = ParseCommandLine(c.arguments);
    EXPECT_EQ(line.action, c.action);
    EXPECT_EQ(line.desktopStart, c.desktopStart);
    EXPECT_EQ(line.runName, c.runName);
    EXPECT_EQ(line.listFile, c.listFile);
    EXPECT_EQ(line.action == Action::Match ? line.matchText : line.findText, c.text);
    EXPECT_TRUE(line.action == Action::Match ? line.findText.empty() : line.matchText.empty());
    EXPECT_EQ(line.restoreNumber, c.restoreNumber);
    EXPECT_EQ(line.hiddenStart, c.hiddenStart);
    EXPECT_EQ(line.autostartOn, c.autostartOn);
    if (c.action == Action::UsageError)
        EXPECT_NE(line.error.find(c.errorPart), std::string::npos) << line.error;
    else
        EXPECT_EQ(line.error, "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseTest,
    testing::Values(
        ParseCase{"Nothing", {}, Action::Dialog, false, "", "", ""},
        ParseCase{"Desktop", {"--desktop"}, Action::Dialog, true, "", "", ""},
        ParseCase{"Help", {"--help"}, Action::Help, false, "", "", ""},
        ParseCase{"Version", {"--version"}, Action::Version, false, "", "", ""},
        ParseCase{"HelpEndsTheReading", {"--desktop", "--help", "--bogus"}, Action::Help, true, "", "", ""},
        ParseCase{"RunSeparateValue", {"--run", "My Editor"}, Action::Run, false, "My Editor", "", ""},
        ParseCase{"RunJoinedValue", {"--run=a=b"}, Action::Run, false, "a=b", "", ""},
        ParseCase{"RunValueLikeAnOption", {"--run", "--list"}, Action::Run, false, "--list", "", ""},
        ParseCase{"ListWithFile", {"--file", "/l.xml", "--list"}, Action::List, false, "", "/l.xml", ""},
        ParseCase{"AllTogether", {"--desktop", "--file=x.xml", "--run", "vi"}, Action::Run, true, "vi", "x.xml", ""},
        ParseCase{"Match", {"--match", "크로"}, Action::Match, false, "", "", "", "크로"},
        ParseCase{
            "MatchJoinedWithFile", {"--file", "l.xml", "--match=a b"}, Action::Match, false, "", "l.xml", "", "a b"},
        ParseCase{"MatchWithoutText", {"--match"}, Action::UsageError, false, "", "", "requires an argument"},
        ParseCase{"MatchAndRun", {"--match", "a", "--run", "b"}, Action::UsageError, false, "", "", "not together"},
        ParseCase{"DoubleDashAlone", {"--"}, Action::Dialog, false, "", "", ""},
        ParseCase{"Unknown", {"--bogus"}, Action::UsageError, false, "", "", "unrecognized option '--bogus'"},
        ParseCase{"QtOption", {"-platform", "xcb"}, Action::UsageError, false, "", "", "'-platform'"},
        ParseCase{"Operand", {"file.xml"}, Action::UsageError, false, "", "", "unexpected argument 'file.xml'"},
        ParseCase{"RunWithoutName", {"--run"}, Action::UsageError, false, "", "", "requires an argument"},
        ParseCase{"RunEmptyName", {"--run="}, Action::UsageError, false, "", "", "non-empty"},
        ParseCase{"ValueToAFlag", {"--list=x"}, Action::UsageError, false, "", "", "doesn't allow an argument"},
        ParseCase{"RunAndList", {"--run", "a", "--list"}, Action::UsageError, false, "", "", "not together"},
        ParseCase{"FileTwice", {"--file", "a", "--file", "b", "--list"}, Action::UsageError, false, "", "", "once"},
        ParseCase{"FileAlone", {"--file", "a"}, Action::UsageError, false, "", "", "--file goes with"},
        ParseCase{"FindAlone", {"--find"}, Action::Find, false, "", "", ""},
        ParseCase{"History", {"--history"}, Action::History, false, "", "", ""},
        ParseCase{"HistoryWithFile", {"--file", "l.xml", "--history"}, Action::History, false, "", "l.xml", ""},
        ParseCase{"HistoryTakesNoValue", {"--history=1"}, Action::UsageError, false, "", "", "doesn't allow"},
        ParseCase{"Restore", {"--restore", "3"}, Action::Restore, false, "", "", "", "", 3},
        ParseCase{"RestoreWithFile", {"--restore=12", "--file=l.xml"}, Action::Restore, false, "", "l.xml", "", "", 12},
        ParseCase{"RestoreZero", {"--restore", "0"}, Action::UsageError, false, "", "", "1, 2, ..."},
        ParseCase{"RestoreNotANumber", {"--restore", "2x"}, Action::UsageError, false, "", "", "1, 2, ..."},
        ParseCase{"RestoreWithoutNumber", {"--restore"}, Action::UsageError, false, "", "", "requires an argument"},
        ParseCase{
            "HistoryAndRestore", {"--history", "--restore", "1"}, Action::UsageError, false, "", "", "not together"},
        ParseCase{"FindText", {"--find", "크롬 rec"}, Action::Find, false, "", "", "", "크롬 rec"},
        ParseCase{"FindJoinedText", {"--find=-x"}, Action::Find, false, "", "", "", "-x"},
        ParseCase{"FindBeforeAnOption", {"--find", "--desktop"}, Action::Find, true, "", "", ""},
        ParseCase{"FindAfterDesktop", {"--desktop", "--find", "a"}, Action::Find, true, "", "", "", "a"},
        ParseCase{"FindAndRun", {"--find", "a", "--run", "b"}, Action::UsageError, false, "", "", "not together"},
        ParseCase{"FindWithFile", {"--file", "l.xml", "--find"}, Action::UsageError, false, "", "", "--file goes"},
        ParseCase{"FindNotUtf8", {"--find", "\xff"}, Action::UsageError, false, "", "", "UTF-8"},
        ParseCase{"FindTwoLines", {"--find", "a\nb"}, Action::UsageError, false, "", "", "one line"},
        ParseCase{"FindTooLong", {"--find", std::string_view(kLongText)}, Action::UsageError, false, "", "", "1024"},
        ParseCase{"Hidden", {"--hidden"}, Action::Dialog, false, "", "", "", "", 0, true},
        ParseCase{"HiddenInTheDesktopFolder", {"--hidden", "--desktop"}, Action::Dialog, true, "", "", "", "", 0, true},
        ParseCase{"HiddenWithFind", {"--find", "a", "--hidden"}, Action::Find, false, "", "", "", "a", 0, true},
        ParseCase{"HiddenWithRun", {"--hidden", "--run", "a"}, Action::UsageError, false, "", "", "--hidden goes"},
        ParseCase{"HiddenWithList", {"--list", "--hidden"}, Action::UsageError, false, "", "", "--hidden goes"},
        ParseCase{"HiddenTakesNoValue", {"--hidden=1"}, Action::UsageError, false, "", "", "doesn't allow"},
        ParseCase{"AutostartOn", {"--autostart", "on"}, Action::Autostart, false, "", "", "", "", 0, false, true},
        ParseCase{"AutostartOff", {"--autostart=off"}, Action::Autostart, false, "", "", ""},
        ParseCase{"AutostartOtherValue", {"--autostart", "yes"}, Action::UsageError, false, "", "", "on or off"},
        ParseCase{"AutostartWithoutValue", {"--autostart"}, Action::UsageError, false, "", "", "requires"},
        ParseCase{
            "AutostartWithFile", {"--autostart", "on", "--file", "l"}, Action::UsageError, false, "", "", "--file"},
        ParseCase{"AutostartWithRun", {"--autostart", "on", "--run", "a"}, Action::UsageError, false, "", "", "once"},
        ParseCase{"AutostartHidden", {"--hidden", "--autostart", "on"}, Action::UsageError, false, "", "", "--hidden"},
        ParseCase{"FindAtTheBound",
                  {"--find", std::string_view(kLongText).substr(1)},
                  Action::Find,
                  false,
                  "",
                  "",
                  "",
                  std::string(kLongText).substr(1)}),
    [](const testing::TestParamInfo<ParseCase>& info) { return info.param.name; });

TEST(CommandLineTextTest, HelpNamesEveryOptionAndVersionTheProgram)
{
    const std::string help = HelpText("Quillrun");
    EXPECT_EQ(help.rfind("Usage: Quillrun", 0), 0u);
    for (const char* option : {"--desktop", "--hidden", "--find [TEXT]", "--run NAME", "--list", "--match TEXT",
                               "--history", "--restore N", "--autostart on|off", "--file LIST", "--help", "--version"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
    EXPECT_EQ(VersionText("Quillrun"), "Quillrun " QUILLRUN_VERSION "\n");
    EXPECT_EQ(TryHelpText("quillrun"), "Try 'quillrun --help' for more information.\n");
}

// What the installer writes is read as a start hidden in the tray (the Run value) or a plain start (the Start-menu
// shortcut), both in the user's own folder, and the Run value quotes the program's path.
TEST(CommandLineTextTest, TheInstallersCommandLinesStartInTheUsersFolder)
{
    const auto words = [](std::string_view text) {
        std::vector<std::string_view> split;
        for (size_t start = 0; start < text.size();) {
            const size_t end = std::min(text.find(' ', start), text.size());
            split.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        return split;
    };
    const CommandLine signIn = ParseCommandLine(words(kSignInArguments));
    EXPECT_EQ(signIn.action, Action::Dialog);
    EXPECT_TRUE(signIn.desktopStart);
    EXPECT_TRUE(signIn.hiddenStart);
    const CommandLine shortcut = ParseCommandLine(words(kShortcutArguments));
    EXPECT_EQ(shortcut.action, Action::Dialog);
    EXPECT_TRUE(shortcut.desktopStart);
    EXPECT_FALSE(shortcut.hiddenStart);
    EXPECT_EQ(SignInCommandLine("C:\\Program Files\\Quillrun\\Quillrun.exe"),
              "\"C:\\Program Files\\Quillrun\\Quillrun.exe\" " + std::string(kSignInArguments));
}

} // namespace
