// SPDX-License-Identifier: MIT
#include "app/SignInStart.h"

#include "app/CQuillrunDlg.h"
#include "tests/fake/FakePort.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using Platform::AutostartResult;
using Platform::AutostartState;
using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;

constexpr unsigned kItem = CSignInItem::kCommand;

class SignInItemTest : public testing::Test {
protected:
    void SetUp() override
    {
        system.SetApplicationTitle("Quillrun");
        system.hasAutostart = true;
    }
    void Create()
    {
        ASSERT_TRUE(dialog.Create());
        window = system.LastWindow();
    }
    // The item's marks since the log was last cleared.
    std::vector<std::string> Marks() const
    {
        std::vector<std::string> marks;
        for (const std::string& call : system.log)
            if (call.rfind("CheckSystemMenuItem", 0) == 0)
                marks.push_back(call);
        return marks;
    }

    Fake::FakeWindowSystem system;
    Fake::FakeShell shell{system.log};
    CQuillrunDlg dialog{system, shell};
    Fake::FakeDialogWindow* window = nullptr;
};

TEST_F(SignInItemTest, TheSystemMenuHasTheItemMarkedAsTheStartStands)
{
    system.autostart.state = AutostartState::On;
    Create();
    EXPECT_THAT(system.log, Contains("AppendSystemMenuItem 32 로그인할 때 시작"));
    EXPECT_THAT(Marks(), ElementsAre("CheckSystemMenuItem 32 on"));
}

TEST_F(SignInItemTest, ChoosingTheItemTurnsTheStartOnAndOffAgain)
{
    Create();
    system.log.clear();
    dialog.OnSysCommand(kItem, 0);
    EXPECT_EQ(system.autostart.state, AutostartState::On);
    dialog.OnSysCommand(kItem, 0);
    EXPECT_EQ(system.autostart.state, AutostartState::Off);
    EXPECT_THAT(Marks(), ElementsAre("CheckSystemMenuItem 32 on", "CheckSystemMenuItem 32 off"));
    EXPECT_THAT(window->messageBoxes, IsEmpty());
}

// The entry may be turned on or off elsewhere (the command line, the desktop's settings): the menu shows it as it
// stands each time it opens.
TEST_F(SignInItemTest, TheMarkFollowsAChangeMadeElsewhereWhenTheMenuOpens)
{
    Create();
    system.log.clear();
    system.autostart.state = AutostartState::On;
    dialog.OnMessage(Platform::kWmInitMenuPopup, 0, 1);
    system.autostart.state = AutostartState::NotOurs;
    dialog.OnMessage(Platform::kWmInitMenuPopup, 0, 1);
    EXPECT_THAT(Marks(), ElementsAre("CheckSystemMenuItem 32 on", "CheckSystemMenuItem 32 off"));
}

TEST_F(SignInItemTest, AStartThatCannotBeChangedIsToldAndTheMarkStays)
{
    Create();
    system.log.clear();
    system.autostart.nextResult = AutostartResult{AutostartResult::Problem::NotOurs, "/home/u/autostart/q.desktop", {}};
    dialog.OnSysCommand(kItem, 0);
    EXPECT_EQ(system.autostart.state, AutostartState::Off);
    EXPECT_THAT(window->messageBoxes,
                ElementsAre("Quillrun|로그인할 때 시작하는 항목(/home/u/autostart/q.desktop)을 이 프로그램이 만들지 "
                            "않아서 그대로 두었습니다."));
    EXPECT_THAT(Marks(), ElementsAre("CheckSystemMenuItem 32 off"));
}

TEST(SignInItem, NoStartAtSignInNoItem)
{
    Fake::FakeWindowSystem system;
    Fake::FakeShell shell{system.log};
    CQuillrunDlg dialog{system, shell};
    ASSERT_TRUE(dialog.Create());
    for (const std::string& call : system.log)
        EXPECT_EQ(call.find(" 32 "), std::string::npos) << call;
}

// The command line's --autostart: nothing said when it was changed; otherwise why not, and status 1.
TEST(SetSignInStartTest, TellsWhyTheStartWasNotChanged)
{
    struct Row {
        AutostartResult result;
        std::string error;
    };
    const Row rows[] = {
        {{}, ""},
        {{AutostartResult::Problem::NotOurs, "/a/quillrun.desktop", {}},
         "the sign-in entry /a/quillrun.desktop was not made by Quillrun; it was left as it is\n"},
        {{AutostartResult::Problem::FolderNotOwn, "/a", {}},
         "the autostart folder /a belongs to another user; nothing was written\n"},
        {{AutostartResult::Problem::FolderOpenToOthers, "/a", {}},
         "other users may write in the autostart folder /a; nothing was written\n"},
        {{AutostartResult::Problem::CannotWrite, "/a/quillrun.desktop", "Permission denied"},
         "cannot change the sign-in entry /a/quillrun.desktop: Permission denied\n"},
    };
    for (const Row& row : rows) {
        Fake::FakeAutostartState state;
        state.nextResult = row.result;
        Fake::FakeAutostart autostart(state);
        const CommandOutcome outcome = SetSignInStart(autostart, true);
        EXPECT_EQ(outcome.error, row.error);
        EXPECT_EQ(outcome.status, row.error.empty() ? 0 : 1) << row.error;
        EXPECT_EQ(outcome.output, "");
    }
}

} // namespace
