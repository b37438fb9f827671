// SPDX-License-Identifier: MIT
#include "app/Tray.h"
#include "app/CQuillrunDlg.h"
#include "tests/fake/FakePort.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Drives the dialog with the messages a tray icon, a close box and a menu would send, and checks
// what it asks of a fake window system. SetUp creates the dialog, then keeps the window and popup
// menu that this made, and empties the log, so expected call lists start after creation. The
// dialog and the fake shell share one log, so it also shows the order of calls. Tests that need a
// hidden window call MinimizeToTray first and often clear the log again before the step under
// test.
class TrayTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dialog.Create());
        window = system.LastWindow();
        menu = system.menus.back();
        system.log.clear();
    }
    std::vector<std::string> Calls(const std::string& prefix) const
    {
        std::vector<std::string> found;
        for (const std::string& call : system.log) {
            // Searching backwards from position 0 can match only at the very start, so this keeps
            // the calls that begin with the prefix.
            if (call.rfind(prefix, 0) == 0)
                found.push_back(call);
        }
        return found;
    }
    void Notify(std::intptr_t mouse) { dialog.OnMessage(WM_TRAYNOTIFY, kTrayIconId, mouse); }

    // Declared first because the shell binds to its log and the dialog takes both; members are
    // built in this order and destroyed in reverse.
    Fake::FakeWindowSystem system;
    Fake::FakeShell shell{system.log};
    CQuillrunDlg dialog{system, shell};
    Fake::FakeDialogWindow* window = nullptr;
    Fake::FakePopupMenu* menu = nullptr;
};

TEST_F(TrayTest, MinimiseHidesTheWindowBehindOneIcon)
{
    // A handler comparing the whole value would miss this command, since the 3 makes it differ
    // from kScMinimize.
    dialog.OnSysCommand(Platform::kScMinimize | 3, 0); // the low bits are the window system's
    EXPECT_THAT(system.log, ElementsAre("NotifyIcon add 128 flags 7 message 1124 resource:128 tip Quillrun",
                                        "SetIcon big resource:128", "ShowWindow 0"));
    EXPECT_TRUE(dialog.InTray());
    EXPECT_EQ(window->trayIcons.size(), 1u);
}

TEST_F(TrayTest, CloseHidesTooAndASecondCloseChangesNothing)
{
    EXPECT_EQ(dialog.OnMessage(Platform::kWmClose, 0, 0), 0);
    EXPECT_TRUE(dialog.InTray());
    dialog.OnMessage(Platform::kWmClose, 0, 0); // the second add fails unnoticed
    EXPECT_EQ(window->trayIcons.size(), 1u);
    EXPECT_TRUE(dialog.InTray());
    EXPECT_EQ(window->endResult, -1); // the dialog goes on
}

TEST_F(TrayTest, DoubleClickRestoresAndRemovesTheIcon)
{
    dialog.MinimizeToTray();
    system.log.clear();
    Notify(Platform::kWmLButtonDblClk);
    EXPECT_THAT(system.log, ElementsAre("NotifyIcon delete 128", "ShowWindow 5"));
    EXPECT_FALSE(dialog.InTray());
    EXPECT_THAT(window->trayIcons, IsEmpty());
}

TEST_F(TrayTest, RestoreMessageWhileShownKeepsTheWindowShown)
{
    // No icon exists yet. Restoring still asks for the deletion and shows the window, without
    // looking at the tray state first.
    Notify(Platform::kWmLButtonDblClk);
    EXPECT_THAT(system.log, ElementsAre("NotifyIcon delete 128", "ShowWindow 5"));
    EXPECT_FALSE(dialog.InTray());
}

TEST_F(TrayTest, OtherMouseMessagesDoNothing)
{
    dialog.MinimizeToTray();
    system.log.clear();
    for (std::intptr_t mouse : {0x200, 0x201, 0x202, 0x205})
        EXPECT_EQ(dialog.OnMessage(WM_TRAYNOTIFY, kTrayIconId, mouse), 0);
    EXPECT_THAT(system.log, IsEmpty());
    EXPECT_TRUE(dialog.InTray());
}

TEST_F(TrayTest, RightButtonShowsTheMenuWhoseExitEndsTheProgram)
{
    ASSERT_EQ(menu->items.size(), 1u);
    EXPECT_EQ(menu->items[0], (std::pair<uint16_t, std::string>{1524, "&Exit"}));

    dialog.MinimizeToTray();
    // The fake menu answers with this choice when it is shown, so it must be set before the right
    // button message.
    menu->choice = 0;
    Notify(Platform::kWmRButtonDown);
    EXPECT_FALSE(window->quitPosted); // dismissed
    EXPECT_TRUE(dialog.InTray());

    menu->choice = 1524;
    Notify(Platform::kWmRButtonDown);
    EXPECT_TRUE(window->quitPosted);
}

TEST_F(TrayTest, TheIconCarriesThePopupsMenuWhoseExitChosenThereEndsTheProgram)
{
    dialog.MinimizeToTray();
    ASSERT_EQ(window->trayIcons.count(kTrayIconId), 1u);
    // SetUp took this pointer when the dialog was created, so the icon must carry that same menu
    // and not a second one.
    EXPECT_EQ(window->trayIcons.at(kTrayIconId).menu, menu);

    // Other commands and numbers are no menu choice.
    dialog.OnCommand(1525, Platform::Notify::Clicked);
    dialog.OnCommand(1524, Platform::Notify::DblClk);
    EXPECT_FALSE(window->quitPosted);
    EXPECT_TRUE(dialog.InTray());

    // A choice in the menu the desktop draws comes back as the item's command, through the popup's dispatch.
    dialog.OnCommand(1524, Platform::Notify::Clicked);
    EXPECT_TRUE(window->quitPosted);
}

TEST_F(TrayTest, EndingRemovesTheIconOnlyWhenThereIsOne)
{
    // The message goes straight to the handler, so the same dialog can take it twice: first
    // without an icon, then with one.
    dialog.OnMessage(Platform::kWmDestroy, 0, 0);
    EXPECT_THAT(Calls("NotifyIcon"), IsEmpty());

    dialog.MinimizeToTray();
    system.log.clear();
    dialog.OnMessage(Platform::kWmDestroy, 0, 0);
    EXPECT_THAT(Calls("NotifyIcon"), ElementsAre("NotifyIcon delete 128"));
}

TEST_F(TrayTest, WithoutANotificationAreaTheWindowIsMinimisedInstead)
{
    window->notificationArea = false;
    dialog.OnSysCommand(Platform::kScMinimize, 0);
    dialog.OnMessage(Platform::kWmClose, 0, 0);
    // InTray stays false after the first fallback, so the close request goes the same way again
    // and the log holds two equal entries.
    EXPECT_THAT(system.log, ElementsAre("ShowWindow 6", "ShowWindow 6"));
    EXPECT_FALSE(dialog.InTray());
    EXPECT_THAT(window->trayIcons, IsEmpty());

    // A second start's restore message brings it back.
    system.log.clear();
    Notify(Platform::kWmLButtonDblClk);
    // Only the ShowWindow calls are compared; whether the log also holds an icon deletion is left
    // open here.
    EXPECT_THAT(Calls("ShowWindow"), ElementsAre("ShowWindow 5"));
}

// Built without the fixture, because here DoModal and not Create has to bring the window up. The
// hook runs during DoModal.
TEST(TrayExit, QuitEndsTheRunAndTheIconGoesWithTheWindow)
{
    Fake::FakeWindowSystem system;
    Fake::FakeShell shell{system.log};
    CQuillrunDlg dialog{system, shell};
    system.onRunModal = [&](Fake::FakeDialogWindow& window) {
        dialog.MinimizeToTray();
        system.menus.back()->choice = 1524;
        dialog.OnMessage(WM_TRAYNOTIFY, kTrayIconId, Platform::kWmRButtonDown);
        EXPECT_TRUE(window.quitPosted);
        // Cleared as the hook's last step, so the log compared below holds only what happens after
        // the run has been told to quit.
        system.log.clear();
    };
    dialog.DoModal();
    EXPECT_THAT(system.log, ElementsAre("NotifyIcon delete 128"));
}

} // namespace
