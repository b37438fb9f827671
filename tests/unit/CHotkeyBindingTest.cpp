// SPDX-License-Identifier: MIT
#include "app/CHotkeyBinding.h"
#include "app/CQuillrunApp.h"
#include "tests/fake/FakePort.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testing::HasSubstr;
using testing::Not;

using Platform::Hotkey;
using State = Platform::HotkeyStatus::State;
using testing::ElementsAre;
using testing::IsEmpty;

// The binding over the fake key, with every output counted.
struct Binding {
    // The callbacks hold this object's address, so a Binding must stay where it was made. The tray
    // argument decides what the report hears about the notification area, and hasPort whether the
    // fake window system offers a hotkey at all.
    explicit Binding(bool tray = true, bool hasPort = true)
    {
        // Has to be set before CreateGlobalHotkey is called below.
        system.hasHotkey = hasPort;
        HotkeyReport report;
        report.trayAvailable = [this, tray] { return tray; };
        // The text comes as a view, so a copy is stored that outlives the call.
        report.balloon = [this](std::string_view text) { balloons.emplace_back(text); };
        report.line = [this](std::string_view text) { lines.emplace_back(text); };
        binding.emplace(
            system.CreateGlobalHotkey(), [this] { ++presses; }, std::move(report));
    }

    // Declared before the binding and so destroyed after it: a binding that ends gives its key
    // back to the fake held in here.
    Fake::FakeWindowSystem system;
    // Optional so that it can be built after the fake is set up, and so that a test can end it
    // with reset() and still look at the fake.
    std::optional<CHotkeyBinding> binding;
    int presses = 0;
    std::vector<std::string> balloons;
    std::vector<std::string> lines;
};

// One settings text and the complete list of keys it should ask for; an empty list means that
// nothing is asked.
struct KeyCase {
    const char* name;
    std::string text;
    std::vector<Hotkey> binds;
};

class HotkeyBindingKeyTest : public testing::TestWithParam<KeyCase> {};

TEST_P(HotkeyBindingKeyTest, AsksForTheSettingsKey)
{
    const KeyCase& c = GetParam();
    Binding b;
    b.binding->Start(c.text);
    // The whole list is compared, so asking twice for the right key fails as well. A text that
    // falls back to the default does so silently, as the two checks below require.
    EXPECT_EQ(b.system.hotkey.binds, c.binds);
    EXPECT_THAT(b.balloons, IsEmpty());
    EXPECT_THAT(b.lines, IsEmpty());
}

// What "Ctrl+Alt+Space" parses to, and also the key used when the settings text is not usable.
const Hotkey kDefaultKey{Hotkey::kCtrl | Hotkey::kAlt, "Space"};

// Case does not matter in the text: "super+f" asks for Super with "F". A letter without a modifier
// is refused like an unknown key name, and both lead to the default, while an empty text asks for
// no key. The case names become parts of test names, which have to be letters and digits.
INSTANTIATE_TEST_SUITE_P(Cases, HotkeyBindingKeyTest,
                         testing::Values(KeyCase{"Default", "Ctrl+Alt+Space", {kDefaultKey}},
                                         KeyCase{"Another", "super+f", {Hotkey{Hotkey::kSuper, "F"}}},
                                         KeyCase{"EmptyTurnsItOff", "", {}},
                                         KeyCase{"BadValueGivesTheDefault", "Ctrl+Nothing", {kDefaultKey}},
                                         KeyCase{"LetterAloneGivesTheDefault", "q", {kDefaultKey}}),
                         [](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST(HotkeyBinding, PressesReachTheProgramUntilTheBindingEnds)
{
    Binding b;
    b.binding->Start("Ctrl+Alt+Space");
    // Stops the test here if no handler was stored, since calling an empty function would throw.
    ASSERT_TRUE(b.system.hotkey.pressed);
    b.system.hotkey.pressed();
    b.system.hotkey.pressed();
    EXPECT_EQ(b.presses, 2);
    EXPECT_EQ(b.binding->Key(), "Ctrl+Alt+Space");
    EXPECT_EQ(b.binding->Report(), "");
    // Ending the binding must both release the key and drop the handler, or a late press would
    // call into an object that is gone.
    b.binding.reset();
    EXPECT_EQ(b.system.hotkey.unbinds, 1);
    EXPECT_FALSE(b.system.hotkey.pressed);
}

TEST(HotkeyBinding, NoKeyIsNotGivenBack)
{
    Binding b;
    b.binding->Start("");
    b.binding.reset();
    // An empty text bound nothing, so there is nothing to release at the end.
    EXPECT_EQ(b.system.hotkey.unbinds, 0);
}

TEST(HotkeyBinding, TheKeyTheDesktopSettledOnIsKept)
{
    Binding b;
    // The answer may name another key than the one asked for; Key() has to give the answer's.
    b.system.hotkey.answer = {State::Bound, "Ctrl+Alt+K", {}};
    b.binding->Start("Ctrl+Alt+Space");
    EXPECT_EQ(b.binding->Key(), "Ctrl+Alt+K");
}

// A refusal from the fake, the surroundings it is met in, and the full text expected. The tray
// flag also selects where that text must arrive.
struct ReportCase {
    const char* name;
    Platform::HotkeyStatus answer;
    bool tray;
    bool hasPort;
    std::string key;
    std::string message;
};

class HotkeyReportTest : public testing::TestWithParam<ReportCase> {};

TEST_P(HotkeyReportTest, AKeyThatCannotBeHadIsReportedOnce)
{
    const ReportCase& c = GetParam();
    Binding b(c.tray, c.hasPort);
    // Set before Start, which is where the key is asked for and the answer read.
    b.system.hotkey.answer = c.answer;
    b.binding->Start(c.key);
    EXPECT_EQ(b.binding->Report(), c.message);
    // Exactly one message on one channel: a balloon when there is a tray, otherwise a line, and
    // nothing on the other.
    if (c.tray) {
        EXPECT_THAT(b.balloons, ElementsAre(c.message));
        EXPECT_THAT(b.lines, IsEmpty());
    } else {
        EXPECT_THAT(b.lines, ElementsAre(c.message));
        EXPECT_THAT(b.balloons, IsEmpty());
    }
    // After a refusal no handler may stay behind in the fake.
    EXPECT_FALSE(b.system.hotkey.pressed);
}

// The message holds the key in its normal spelling, so "ctrl+alt+space" is reported as
// Ctrl+Alt+Space, then the reason for the state. Words from the system follow in brackets if there
// are any: "BadAccess" adds "(BadAccess)", and without them the text ends at the full stop. In the
// last case the fake would answer Bound, but with no port it is not asked, and the text is the one
// for Unsupported.
INSTANTIATE_TEST_SUITE_P(
    Cases, HotkeyReportTest,
    testing::Values(
        ReportCase{"TakenWithTray",
                   {State::Taken, {}, "BadAccess"},
                   true,
                   true,
                   "ctrl+alt+space",
                   "빠른 실행 키(Ctrl+Alt+Space)를 사용할 수 없습니다: 다른 프로그램이 이미 이 키를 쓰고 있습니다. "
                   "(BadAccess)"},
        ReportCase{"TakenWithoutTray",
                   {State::Taken, {}, {}},
                   false,
                   true,
                   "Super+K",
                   "빠른 실행 키(Super+K)를 사용할 수 없습니다: 다른 프로그램이 이미 이 키를 쓰고 있습니다."},
        ReportCase{"Declined",
                   {State::Declined, {}, {}},
                   true,
                   true,
                   "Ctrl+Alt+Space",
                   "빠른 실행 키(Ctrl+Alt+Space)를 사용할 수 없습니다: 데스크톱에서 이 키를 허락하지 않았습니다."},
        ReportCase{"FailedWithTheSystemsWords",
                   {State::Failed, {}, "X error 2"},
                   true,
                   true,
                   "Alt+F1",
                   "빠른 실행 키(Alt+F1)를 사용할 수 없습니다: 키를 등록하지 못했습니다. (X error 2)"},
        ReportCase{"Unsupported",
                   {State::Unsupported, {}, {}},
                   false,
                   true,
                   "Ctrl+Alt+Space",
                   std::string("빠른 실행 키(Ctrl+Alt+Space)를 사용할 수 없습니다: ") +
                       std::string(kMsgHotkeyUnsupported)},
        ReportCase{"NoKeyInThisWindowSystem",
                   {State::Bound, {}, {}},
                   true,
                   false,
                   "Ctrl+Alt+Space",
                   std::string("빠른 실행 키(Ctrl+Alt+Space)를 사용할 수 없습니다: ") +
                       std::string(kMsgHotkeyUnsupported)}),
    [](const testing::TestParamInfo<ReportCase>& info) { return std::string(info.param.name); });

TEST(HotkeyBinding, TheUnsupportedReportTellsHowToBindTheCommand)
{
    // Where no key can be bound by the program, this command is the user's way to bind one, so the
    // text must go on naming it.
    EXPECT_NE(std::string(kMsgHotkeyUnsupported).find("Quillrun --find"), std::string::npos);
}

// The program as a whole: the key asked for once the main window is there, a press bringing the window back from
// the tray, a key that cannot be had shown in a balloon once the window is in the tray.
class AppHotkeyTest : public testing::Test {
protected:
    // Declared first because the shell below is built from its log.
    Fake::FakeWindowSystem system;
    Fake::FakeShell shell{system.log};
    Fake::FakeInstanceRegistry instances;
};

TEST_F(AppHotkeyTest, APressOpensTheQuickWindowAndLeavesTheMainWindowInTheTray)
{
    // Both start as false: a failed ASSERT inside the hook leaves only the hook, and the checks
    // after the run then fail too.
    bool quickShown = false;
    bool stayedInTray = false;
    system.onRunModal = [&](Fake::FakeDialogWindow& window) {
        ASSERT_EQ(system.hotkey.binds, std::vector<Hotkey>{kDefaultKey});
        // With a notification area, closing puts the window in the tray instead of ending the
        // dialog.
        window.events.OnMessage(Platform::kWmClose, 0, 0);
        ASSERT_EQ(window.trayIcons.size(), 1u);
        ASSERT_NE(system.quickWindow, nullptr);
        ASSERT_FALSE(system.quickWindow->visible);
        system.hotkey.pressed();
        quickShown = system.quickWindow->visible && system.quickWindow->text.empty();
        stayedInTray = window.trayIcons.size() == 1;
        window.events.OnCommand(2, Platform::Notify::Clicked);
    };
    CQuillrunApp app(system, shell, instances);
    app.RunMainDialog();
    EXPECT_TRUE(quickShown);
    EXPECT_TRUE(stayedInTray);
    // The app object is still alive here, so the key is given back by the end of the run and not
    // by the app's destructor.
    EXPECT_EQ(system.hotkey.unbinds, 1);
    EXPECT_FALSE(system.hotkey.pressed);
}

TEST_F(AppHotkeyTest, WithoutAQuickWindowAPressBringsTheMainWindowBackFromTheTray)
{
    // Set before the app is built, so that the press has no quick window to open.
    system.quickWindows = false;
    bool restored = false;
    system.onRunModal = [&](Fake::FakeDialogWindow& window) {
        window.events.OnMessage(Platform::kWmClose, 0, 0);
        ASSERT_EQ(window.trayIcons.size(), 1u);
        system.hotkey.pressed();
        // The icon goes away when the window comes back, so an empty list means restored.
        restored = window.trayIcons.empty();
        window.events.OnCommand(2, Platform::Notify::Clicked);
    };
    CQuillrunApp app(system, shell, instances);
    app.RunMainDialog();
    EXPECT_TRUE(restored);
}

TEST_F(AppHotkeyTest, ATakenKeyIsShownInABalloonOnceTheWindowIsInTheTray)
{
    // The refusal must be in place before the run, as the key is asked for during it.
    system.hotkey.answer = {State::Taken, {}, {}};
    std::vector<std::string> lines;
    system.onRunModal = [&](Fake::FakeDialogWindow& window) {
        EXPECT_THAT(window.balloons, IsEmpty()); // no icon yet to show it over
        window.events.OnMessage(Platform::kWmClose, 0, 0);
        EXPECT_THAT(window.balloons, ElementsAre(testing::HasSubstr("Ctrl+Alt+Space")));
        // Out of the tray and into it again: the report was already shown, so the second time adds
        // no balloon.
        window.events.OnMessage(Platform::kWmTrayNotify, 0, Platform::kWmLButtonDblClk);
        window.events.OnMessage(Platform::kWmClose, 0, 0);
        EXPECT_EQ(window.balloons.size(), 1u); // once
        system.quickWindow->events.OnQuickOpenRequested("");
        // A report that was seen as a balloon is not repeated in the quick window.
        EXPECT_THAT(system.quickWindow->message, Not(HasSubstr("Ctrl+Alt+Space")));
        window.events.OnCommand(2, Platform::Notify::Clicked);
    };
    CQuillrunApp app(system, shell, instances);
    app.RunMainDialog();
}

TEST_F(AppHotkeyTest, WithoutANotificationAreaTheReportIsALine)
{
    system.hotkey.answer = {State::Taken, {}, {}};
    // With no tray to show a balloon over, the report has to wait for the quick window.
    system.notificationArea = false;
    system.onRunModal = [&](Fake::FakeDialogWindow& window) {
        window.events.OnMessage(Platform::kWmClose, 0, 0);
        EXPECT_THAT(window.balloons, IsEmpty());
        // The quick window says it while its field is empty, and no longer once the user types.
        system.quickWindow->events.OnQuickOpenRequested("");
        EXPECT_THAT(system.quickWindow->message, HasSubstr("Ctrl+Alt+Space"));
        system.quickWindow->Type("x");
        EXPECT_THAT(system.quickWindow->message, Not(HasSubstr("Ctrl+Alt+Space")));
        window.events.OnCommand(2, Platform::Notify::Clicked);
    };
    CQuillrunApp app(system, shell, instances);
    app.RunMainDialog();
}

} // namespace
