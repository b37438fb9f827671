// SPDX-License-Identifier: MIT
#include "app/CQuickWindow.h"

#include "app/CQuillrunDlg.h"
#include "app/Resources.h"
#include "tests/fake/FakePort.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Platform::QuickCommand;
using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Not;

class QuickWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dialog.Create());
        ASSERT_NE(system.quickWindow, nullptr);
        window = system.quickWindow;
    }

    void SetList(const std::vector<ShortcutEntry>& entries)
    {
        dialog.Entries() = entries;
        dialog.RefreshList();
    }
    std::vector<std::string> Opened() const
    {
        std::vector<std::string> opened;
        std::copy_if(system.log.begin(), system.log.end(), std::back_inserter(opened),
                     [](const std::string& call) { return call.rfind("Open ", 0) == 0; });
        return opened;
    }
    // Opens the window and types `text`.
    void OpenAndType(const std::string& text)
    {
        quick.Open("");
        window->Type(text);
    }

    Fake::FakeWindowSystem system;
    Fake::FakeShell shell{system.log};
    CQuillrunDlg dialog{system, shell};
    std::vector<std::string> started;
    int weighed = 0;
    CQuickWindow quick{system, shell, dialog,
                       [this] {
                           ++weighed;
                           return std::vector<double>(dialog.Entries().size(), 1.0);
                       },
                       [this](const ShortcutEntry& entry) { started.emplace_back(entry.Name); }};
    Fake::FakeQuickWindow* window = nullptr;
};

const std::vector<ShortcutEntry> kEntries = {
    ShortcutEntry("Character Map", "", "/usr/bin/charmap", "/usr/bin"),
    ShortcutEntry("Terminal", "--login", "/usr/bin/term", "/usr/bin"),
    ShortcutEntry("recorder", "-a b", "/opt/rec/recorder", "/opt/rec"),
    ShortcutEntry("record player", "", "/opt/play/player", "/opt/play"),
    ShortcutEntry("크롬", "", "/opt/chrome/chrome", "/opt/chrome"),
};

TEST_F(QuickWindowTest, HasItsTitleAndShowsTheTextItIsOpenedWith)
{
    EXPECT_EQ(system.quickTitle, "Quillrun 찾기");
    // Its rows are entries of the main dialog's list, named by that list's label.
    EXPECT_EQ(system.quickResultsName, "바로가기 목록");
    SetList(kEntries);
    EXPECT_FALSE(window->visible);
    quick.Open("rec");
    EXPECT_TRUE(window->visible);
    EXPECT_EQ(window->text, "rec");
    EXPECT_THAT(window->Names(), Contains("recorder"));
}

struct TypingCase {
    const char* name;
    std::string typed;
    std::vector<std::string> found;    // each among the rows
    std::vector<std::string> notFound; // none of these
    std::string first;                 // the top row, when not empty
};

class QuickTypingTest : public QuickWindowTest, public testing::WithParamInterface<TypingCase> {};

TEST_P(QuickTypingTest, EachTextFiltersAtOnce)
{
    const TypingCase& c = GetParam();
    SetList(kEntries);
    OpenAndType(c.typed);
    for (const std::string& name : c.found)
        EXPECT_THAT(window->Names(), Contains(name));
    for (const std::string& name : c.notFound)
        EXPECT_THAT(window->Names(), Not(Contains(name)));
    if (!c.first.empty()) {
        ASSERT_FALSE(window->rows.empty());
        EXPECT_EQ(window->rows.front().name, c.first);
    }
    EXPECT_EQ(window->chosen, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QuickTypingTest,
    testing::Values(TypingCase{"Inside", "cord", {"recorder", "record player"}, {"Terminal", "Character Map"}, ""},
                    TypingCase{"ExactFirst", "terminal", {"Terminal"}, {"recorder"}, "Terminal"},
                    TypingCase{"ExactBeforeLonger", "record player", {"record player"}, {"Terminal"}, "record player"},
                    TypingCase{"Korean", "크롬", {"크롬"}, {"Terminal"}, "크롬"},
                    TypingCase{"NothingTyped", "", {}, {"Terminal", "recorder", "크롬"}, ""}),
    [](const testing::TestParamInfo<TypingCase>& info) { return std::string(info.param.name); });

TEST_F(QuickWindowTest, RowsShowTheIconTheDialogChoosesAndThePath)
{
    shell.icons["/usr/bin/term"] = Platform::Icon::FromFile("term.png");
    SetList(kEntries);
    OpenAndType("Terminal");
    ASSERT_FALSE(window->rows.empty());
    EXPECT_EQ(window->rows[0].name, "Terminal");
    EXPECT_EQ(window->rows[0].path, "/usr/bin/term");
    EXPECT_EQ(window->rows[0].icon, Platform::Icon::FromFile("term.png"));
    EXPECT_EQ(window->rows[0].icon, IconOfPath(shell, "/usr/bin/term", Platform::Icon()));
    // A path that names no file gets the folder's icon, as in the dialog.
    window->Type("recorder");
    ASSERT_FALSE(window->rows.empty());
    EXPECT_EQ(window->rows[0].name, "recorder");
    EXPECT_EQ(window->rows[0].icon, Platform::Icon::FromResource(Resources::kIdFolderIcon));
}

TEST_F(QuickWindowTest, EnterStartsTheTopEntryAsTheRunButtonDoesAndHides)
{
    SetList(kEntries);
    OpenAndType("recorder");
    system.log.clear();
    window->Press(QuickCommand::Start);
    EXPECT_THAT(Opened(), ElementsAre("Open /opt/rec/recorder|-a b|/opt/rec"));
    EXPECT_FALSE(window->visible);
    EXPECT_THAT(started, ElementsAre("recorder"));
    EXPECT_GT(weighed, 0);
    EXPECT_THAT(window->messageBoxes, IsEmpty());
}

TEST_F(QuickWindowTest, EnterStartsTheTopResultOfTheTextAtThePressNeverOfAnOlderOne)
{
    SetList(kEntries);
    OpenAndType("Terminal");
    ASSERT_EQ(window->rows.front().name, "Terminal");
    // The field holds more than the last text the window was told of (a key not yet reported): Enter ranks it.
    window->text = "recorder";
    window->Press(QuickCommand::Start);
    EXPECT_THAT(Opened(), ElementsAre("Open /opt/rec/recorder|-a b|/opt/rec"));
    EXPECT_THAT(started, ElementsAre("recorder"));
}

TEST_F(QuickWindowTest, ArrowsAndTabMoveTheChoiceAndEnterStartsTheChosen)
{
    SetList(kEntries);
    OpenAndType("record");
    ASSERT_EQ(window->rows.size(), 2u);
    window->Press(QuickCommand::Next);
    EXPECT_EQ(window->chosen, 1u);
    window->Press(QuickCommand::Next); // past the last: back to the first
    EXPECT_EQ(window->chosen, 0u);
    window->Press(QuickCommand::Previous);
    EXPECT_EQ(window->chosen, 1u);
    const std::string chosen = window->rows[1].name;
    window->Press(QuickCommand::Start);
    EXPECT_THAT(started, ElementsAre(chosen));
}

TEST_F(QuickWindowTest, AltNumberStartsThatRowAndNoneBeyondTheRows)
{
    SetList(kEntries);
    OpenAndType("record");
    ASSERT_EQ(window->rows.size(), 2u);
    window->Press(QuickCommand::StartNumber, 3);
    EXPECT_THAT(started, IsEmpty());
    EXPECT_TRUE(window->visible);
    const std::string second = window->rows[1].name;
    window->Press(QuickCommand::StartNumber, 2);
    EXPECT_THAT(started, ElementsAre(second));
}

TEST_F(QuickWindowTest, AnEmptyListSaysSoAndEnterDoesNothing)
{
    quick.Open("");
    EXPECT_EQ(window->message, kMsgQuickListEmpty);
    window->Type("rec");
    EXPECT_EQ(window->message, kMsgQuickListEmpty);
    EXPECT_THAT(window->rows, IsEmpty());
    window->Press(QuickCommand::Start);
    window->Press(QuickCommand::StartNumber, 1);
    window->Press(QuickCommand::ShowInDialog);
    EXPECT_THAT(Opened(), IsEmpty());
    EXPECT_TRUE(window->visible);
}

TEST_F(QuickWindowTest, NothingFoundSaysSoAndEnterDoesNothing)
{
    SetList(kEntries);
    quick.Open("");
    EXPECT_EQ(window->message, "");
    window->Type("zzz");
    EXPECT_EQ(window->message, kMsgQuickNothingFound);
    EXPECT_THAT(window->rows, IsEmpty());
    window->Press(QuickCommand::Start);
    EXPECT_THAT(Opened(), IsEmpty());
    EXPECT_TRUE(window->visible);
    // Found again, the line goes.
    window->Type("rec");
    EXPECT_EQ(window->message, "");
}

TEST_F(QuickWindowTest, EscapeAndLosingTheFocusHide)
{
    SetList(kEntries);
    quick.Open("");
    window->Press(QuickCommand::Close);
    EXPECT_FALSE(window->visible);
    quick.Open("");
    window->events.OnQuickFocusLost();
    EXPECT_FALSE(window->visible);
    EXPECT_THAT(Opened(), IsEmpty());
}

TEST_F(QuickWindowTest, CtrlEnterShowsTheDialogWithTheChosenEntrySelected)
{
    SetList(kEntries);
    dialog.MinimizeToTray();
    ASSERT_TRUE(dialog.InTray());
    OpenAndType("rec");
    window->Press(QuickCommand::Next);
    const std::string chosen = window->rows[1].name;
    window->Press(QuickCommand::ShowInDialog);
    EXPECT_FALSE(window->visible);
    EXPECT_FALSE(dialog.InTray());
    EXPECT_EQ(dialog.NameText(), chosen);
    const auto& entries = dialog.Entries();
    const auto position =
        std::find_if(entries.begin(), entries.end(), [&](const ShortcutEntry& entry) { return chosen == entry.Name; }) -
        entries.begin();
    EXPECT_EQ(system.LastWindow()->GetListSelection(Resources::kIdShortcutList), position);
    EXPECT_THAT(Opened(), IsEmpty());
}

TEST_F(QuickWindowTest, AFailedStartShowsTheRunButtonsMessage)
{
    SetList(kEntries);
    OpenAndType("Terminal");
    shell.nextOpenResult = Platform::OpenResult::Failed(Platform::OpenResult::Failure::Folder, "No such file");
    window->Press(QuickCommand::Start);
    EXPECT_FALSE(window->visible);
    EXPECT_THAT(window->messageBoxes,
                ElementsAre(RunFailureMessage(
                    "/usr/bin/term", "/usr/bin",
                    Platform::OpenResult::Failed(Platform::OpenResult::Failure::Folder, "No such file"))));
    EXPECT_THAT(started, IsEmpty());
}

TEST_F(QuickWindowTest, AnEntryWithoutAPathIsRefusedAsTheRunButtonRefusesIt)
{
    SetList({ShortcutEntry("nothing here", "", "", "")});
    OpenAndType("nothing");
    window->Press(QuickCommand::Start);
    EXPECT_THAT(window->messageBoxes, ElementsAre(std::string(kMsgNoPath)));
    EXPECT_THAT(Opened(), IsEmpty());
}

TEST_F(QuickWindowTest, AChangeOfTheDialogsListShowsAtOnce)
{
    SetList(kEntries);
    OpenAndType("rec");
    ASSERT_THAT(window->Names(), Not(Contains("rec new")));
    // Added in the dialog as the user adds.
    system.LastWindow()->Type(Resources::kIdName, "rec new");
    system.LastWindow()->Type(Resources::kIdPath, "/opt/new");
    dialog.OnCommand(Resources::kIdAdd, Platform::Notify::Clicked);
    EXPECT_THAT(window->Names(), Contains("rec new"));

    // The positions found before the change are not used after it.
    window->Type("rec new");
    SetList({ShortcutEntry("a", "", "/a", ""), ShortcutEntry("rec new", "", "/opt/other", "")});
    window->Press(QuickCommand::Start);
    EXPECT_THAT(Opened(), ElementsAre("Open /opt/other||"));
}

TEST_F(QuickWindowTest, ALoadedListReplacesTheOldOneAndAnEmptiedListSaysSo)
{
    SetList(kEntries);
    OpenAndType("Terminal");
    ASSERT_EQ(window->rows.size(), 1u);
    dialog.ClearAll();
    EXPECT_THAT(window->rows, IsEmpty());
    EXPECT_EQ(window->message, kMsgQuickListEmpty);
}

TEST_F(QuickWindowTest, AHugeTextFindsNothingAndStartsNothing)
{
    SetList({ShortcutEntry(std::string(200, 'a'), "", "/a", "")});
    OpenAndType(std::string(1 << 20, 'a'));
    EXPECT_THAT(window->rows, IsEmpty());
    EXPECT_EQ(window->message, kMsgQuickNothingFound);
    window->Press(QuickCommand::Start);
    EXPECT_THAT(Opened(), IsEmpty());
    // Control characters and a text of spaces only are texts like any other.
    window->Type(std::string("\x01\x1b\t", 3));
    window->Type("   ");
    window->Press(QuickCommand::Start);
    EXPECT_THAT(Opened(), IsEmpty());
}

TEST(QuickWindowWithoutPort, DoesNothingWhereTheWindowSystemHasNone)
{
    Fake::FakeWindowSystem system;
    system.quickWindows = false;
    Fake::FakeShell shell{system.log};
    CQuillrunDlg dialog{system, shell};
    CQuickWindow quick{system, shell, dialog};
    ASSERT_TRUE(dialog.Create());
    EXPECT_FALSE(quick.HasWindow());
    quick.Open("rec");
    dialog.Entries().push_back(ShortcutEntry("rec", "", "/rec", ""));
    dialog.RefreshList();
    EXPECT_THAT(quick.Results(), IsEmpty());
}

} // namespace
