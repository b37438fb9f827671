// SPDX-License-Identifier: MIT
#include "app/CQuillrunApp.h"
#include "app/CQuillrunDlg.h"
#include "tests/fake/FakePort.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using testing::ElementsAreArray;

struct StartCase {
    const char* name;
    bool anotherCopyRuns;
    bool windowFound;
    bool windowIconic;
    std::vector<std::string> registryCalls;
    bool dialogRuns;
};

class StartTest : public testing::TestWithParam<StartCase> {};

TEST_P(StartTest, HandsOverOrRunsTheDialog)
{
    const StartCase& c = GetParam();
    Fake::FakeWindowSystem system;
    Fake::FakeShell shell{system.log};
    Fake::FakeInstanceRegistry instances;
    instances.anotherCopyRuns = c.anotherCopyRuns;
    instances.windowFound = c.windowFound;
    instances.windowIconic = c.windowIconic;
    bool ran = false;
    system.onRunModal = [&](Fake::FakeDialogWindow& window) {
        ran = window.dialogTemplate.id == 102;
        window.events.OnCommand(2, Platform::Notify::Clicked); // Escape
    };

    CQuillrunApp app(system, shell, instances);
    EXPECT_FALSE(app.InitInstance());

    EXPECT_THAT(instances.log, ElementsAreArray(c.registryCalls));
    EXPECT_EQ(ran, c.dialogRuns);
    EXPECT_EQ(system.LastWindow(), nullptr); // no window is left behind
}

const std::string kTrayRestore = "PostMessage 1124 0 515";

INSTANTIATE_TEST_SUITE_P(
    Cases, StartTest,
    testing::Values(StartCase{"FirstCopy", false, false, false, {"CreateMutex Quillrun", "ReleaseMutex"}, true},
                    StartCase{"RunningCopyShown",
                              true,
                              true,
                              false,
                              {"CreateMutex Quillrun", "ReleaseMutex", "FindWindow #32770 Quillrun", "IsIconic",
                               kTrayRestore, "SetForegroundWindow", kTrayRestore},
                              false},
                    StartCase{"RunningCopyMinimised",
                              true,
                              true,
                              true,
                              {"CreateMutex Quillrun", "ReleaseMutex", "FindWindow #32770 Quillrun", "IsIconic",
                               "ShowWindow 10", "SetForegroundWindow", kTrayRestore},
                              false},
                    StartCase{"RunningCopyWithoutWindowYet",
                              true,
                              false,
                              false,
                              {"CreateMutex Quillrun", "ReleaseMutex", "FindWindow #32770 Quillrun"},
                              true}),
    [](const testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

// A hidden start (at sign-in) while a copy runs leaves that copy's window as it is, and runs nothing itself; without a
// running copy's window it runs.
TEST(Start, AHiddenStartLeavesARunningCopyAsItIs)
{
    for (const bool windowFound : {true, false}) {
        SCOPED_TRACE(windowFound);
        Fake::FakeInstanceRegistry instances;
        instances.anotherCopyRuns = true;
        instances.windowFound = windowFound;
        EXPECT_EQ(HandOverToRunningCopy(instances, std::nullopt, true), windowFound);
        EXPECT_THAT(instances.log,
                    ElementsAreArray({"CreateMutex Quillrun", "ReleaseMutex", "FindWindow #32770 Quillrun"}));
    }
}

struct FindHandOverCase {
    const char* name;
    bool acceptsFind;
    std::vector<std::string> registryCalls;
};

class FindHandOverTest : public testing::TestWithParam<FindHandOverCase> {};

TEST_P(FindHandOverTest, AsksTheRunningCopyForItsQuickWindowOrBringsItBack)
{
    const FindHandOverCase& c = GetParam();
    Fake::FakeInstanceRegistry instances;
    instances.anotherCopyRuns = true;
    instances.windowFound = true;
    instances.acceptsFind = c.acceptsFind;
    EXPECT_TRUE(HandOverToRunningCopy(instances, std::string("크롬 rec")));
    EXPECT_THAT(instances.log, ElementsAreArray(c.registryCalls));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FindHandOverTest,
    testing::Values(FindHandOverCase{"Asked",
                                     true,
                                     {"CreateMutex Quillrun", "ReleaseMutex", "FindWindow #32770 Quillrun",
                                      "OpenQuickWindow 크롬 rec"}},
                    FindHandOverCase{"CopyWithoutQuickWindow",
                                     false,
                                     {"CreateMutex Quillrun", "ReleaseMutex", "FindWindow #32770 Quillrun",
                                      "OpenQuickWindow 크롬 rec", "IsIconic", kTrayRestore, "SetForegroundWindow",
                                      kTrayRestore}}),
    [](const testing::TestParamInfo<FindHandOverCase>& info) { return std::string(info.param.name); });

TEST(Start, AFirstStartToFindKeepsTheDialogInTheTrayAndShowsTheQuickWindow)
{
    Fake::FakeWindowSystem system;
    Fake::FakeShell shell{system.log};
    Fake::FakeInstanceRegistry instances;
    bool shownOverHiddenDialog = false;
    system.onRunModal = [&](Fake::FakeDialogWindow& window) {
        ASSERT_NE(system.quickWindow, nullptr);
        EXPECT_FALSE(system.quickWindow->visible);
        EXPECT_EQ(window.trayIcons.size(), 1u);
        // What the dialog posted to itself while it initialised arrives from the event loop.
        const auto posted =
            std::find(system.log.begin(), system.log.end(), "PostMessage " + std::to_string(WM_STARTINTRAY) + " 0 0");
        ASSERT_NE(posted, system.log.end());
        window.events.OnMessage(WM_STARTINTRAY, 0, 0);
        shownOverHiddenDialog = system.quickWindow->visible && system.quickWindow->text == "rec";
        window.events.OnCommand(2, Platform::Notify::Clicked);
    };
    CQuillrunApp app(system, shell, instances);
    app.RunMainDialog(std::string("rec"));
    EXPECT_TRUE(shownOverHiddenDialog);
    const auto hidden = std::find(system.log.begin(), system.log.end(), "ShowWindow 0");
    const auto shown = std::find(system.log.begin(), system.log.end(), "QuickShow rec");
    EXPECT_LT(hidden, shown);
}

TEST(Start, AFirstStartToFindWithoutATrayHidesTheDialog)
{
    Fake::FakeWindowSystem system;
    Fake::FakeShell shell{system.log};
    Fake::FakeInstanceRegistry instances;
    system.onRunModal = [&](Fake::FakeDialogWindow& window) {
        EXPECT_TRUE(window.trayIcons.empty());
        window.events.OnMessage(WM_STARTINTRAY, 0, 0);
        EXPECT_TRUE(system.quickWindow->visible);
        // A later plain start brings the dialog back as from the tray.
        window.events.OnMessage(WM_TRAYNOTIFY, 0, Platform::kWmLButtonDblClk);
        window.events.OnCommand(2, Platform::Notify::Clicked);
    };
    system.onCreateDialogWindow = [](Fake::FakeDialogWindow& window) { window.notificationArea = false; };
    CQuillrunApp app(system, shell, instances);
    app.RunMainDialog(std::string());
    const auto hidden = std::find(system.log.begin(), system.log.end(), "ShowWindow 0");
    const auto run = std::find(system.log.begin(), system.log.end(), "RunModal 102");
    EXPECT_LT(hidden, run);
    EXPECT_EQ(std::count(system.log.begin(), system.log.end(), "ShowWindow 6"), 0); // not minimised
    EXPECT_NE(std::find(run, system.log.end(), "ShowWindow 5"), system.log.end());
}

// A hidden start (at sign-in): the dialog's icon in the tray and nothing shown, or, without a tray, the dialog
// minimised; a later start brings it back either way.
struct HiddenStartCase {
    const char* name;
    bool notificationArea;
};

class HiddenStartTest : public testing::TestWithParam<HiddenStartCase> {};

TEST_P(HiddenStartTest, KeepsTheDialogInTheTrayOrMinimisedUntilALaterStart)
{
    Fake::FakeWindowSystem system;
    Fake::FakeShell shell{system.log};
    Fake::FakeInstanceRegistry instances;
    const bool tray = GetParam().notificationArea;
    system.onCreateDialogWindow = [tray](Fake::FakeDialogWindow& window) { window.notificationArea = tray; };
    system.onRunModal = [&](Fake::FakeDialogWindow& window) {
        const auto run = std::find(system.log.begin(), system.log.end(), "RunModal 102");
        // Before the run: hidden behind one icon, or minimised; never shown, hidden or left for the quick window.
        const std::vector<std::string> before(system.log.begin(), run);
        EXPECT_EQ(std::count(before.begin(), before.end(), "ShowWindow " + std::to_string(Platform::kSwHide)),
                  tray ? 1 : 0);
        EXPECT_EQ(std::count(before.begin(), before.end(), "ShowWindow " + std::to_string(Platform::kSwMinimize)),
                  tray ? 0 : 1);
        EXPECT_EQ(window.trayIcons.size(), tray ? 1u : 0u);
        EXPECT_EQ(std::count(before.begin(), before.end(), "PostMessage " + std::to_string(WM_STARTINTRAY) + " 0 0"),
                  0);
        ASSERT_NE(system.quickWindow, nullptr);
        EXPECT_FALSE(system.quickWindow->visible);
        // A later start's restore request, as the running copy receives it.
        system.log.clear();
        window.events.OnMessage(WM_TRAYNOTIFY, 0, Platform::kWmLButtonDblClk);
        EXPECT_TRUE(window.trayIcons.empty());
        EXPECT_NE(std::find(system.log.begin(), system.log.end(), "ShowWindow " + std::to_string(Platform::kSwShow)),
                  system.log.end());
        window.events.OnCommand(2, Platform::Notify::Clicked);
    };
    CQuillrunApp app(system, shell, instances);
    app.RunMainDialog(std::nullopt, true);
}

INSTANTIATE_TEST_SUITE_P(Cases, HiddenStartTest,
                         testing::Values(HiddenStartCase{"WithATray", true}, HiddenStartCase{"WithoutATray", false}),
                         [](const testing::TestParamInfo<HiddenStartCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(Start, AStartWithoutFindShowsTheDialogAndNoQuickWindow)
{
    Fake::FakeWindowSystem system;
    Fake::FakeShell shell{system.log};
    Fake::FakeInstanceRegistry instances;
    system.onRunModal = [](Fake::FakeDialogWindow& window) { window.events.OnCommand(2, Platform::Notify::Clicked); };
    CQuillrunApp app(system, shell, instances);
    app.RunMainDialog();
    EXPECT_EQ(
        std::count(system.log.begin(), system.log.end(), "PostMessage " + std::to_string(WM_STARTINTRAY) + " 0 0"), 0);
    EXPECT_EQ(std::count_if(system.log.begin(), system.log.end(),
                            [](const std::string& call) { return call.rfind("QuickShow", 0) == 0; }),
              0);
}

TEST(Start, MessageBoxesCarryTheExecutablesBaseName)
{
    Fake::FakeWindowSystem system;
    Fake::FakeShell shell{system.log};
    Fake::FakeInstanceRegistry instances;
    system.onRunModal = [](Fake::FakeDialogWindow& window) {
        window.events.OnCommand(1011, Platform::Notify::Clicked); // Add with no name
        window.events.OnCommand(2, Platform::Notify::Clicked);
        EXPECT_THAT(window.messageBoxes, testing::ElementsAre("quillrun_unit_tests|바로가기 이름을 입력해주세요."));
    };
    CQuillrunApp app(system, shell, instances);
    EXPECT_EQ(app.Title(), "quillrun_unit_tests");
    app.InitInstance();
}

} // namespace
