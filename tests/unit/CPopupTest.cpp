// SPDX-License-Identifier: MIT
#include "vorn/CPopup.h"
#include "tests/fake/FakePort.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using testing::ElementsAre;
using Item = std::pair<uint16_t, std::string>;

// Runs a popup menu against a fake window system, with no real window. Most cases build the popup,
// take the fake menu it made from the back of system.menus, set the number the user would choose
// and call Track. One case calls Dispatch with the number instead, and the last tests the
// dispatcher alone. Handlers record their calls in locals, and system.log shows what was asked of
// the window system.
class CPopupTest : public testing::Test {
protected:
    Fake::FakeWindowSystem system;
    std::string title;
    Platform::DialogTemplate dialogTemplate{1, "owner", 10, 10, "font", 9, true, false, false, {}};
    struct NoEvents : Platform::IDialogEvents {
        void OnCommand(int, Platform::Notify) override {}
        void OnSysCommand(unsigned, std::intptr_t) override {}
        void OnPaint() override {}
        std::intptr_t OnMessage(unsigned, std::uintptr_t, std::intptr_t) override { return 0; }
        void OnDropFiles(const std::vector<std::string>&) override {}
    } events;
    // Built from the four members above it, so it must stay declared after them.
    Fake::FakeDialogWindow ownerWindow{dialogTemplate, events, system.log, title};
    Platform::IDialogWindow* owner = &ownerWindow;
};

TEST_F(CPopupTest, ItemsAreNumberedFrom1524AndAFailedNumberIsReused)
{
    Vorn::CPopup popup(system, owner);
    Fake::FakePopupMenu& menu = *system.menus.back();
    EXPECT_TRUE(popup.Add("&Exit", [] { return true; }));
    // Makes one append fail. The failed item must not use up 1525, or "second" would get 1526 and
    // a choice would no longer match its handler.
    menu.failAppends = 1;
    EXPECT_FALSE(popup.Add("fails", [] { return true; }));
    EXPECT_TRUE(popup.Add("second", [] { return true; }));
    EXPECT_THAT(menu.items, ElementsAre(Item{1524, "&Exit"}, Item{1525, "second"}));
}

TEST_F(CPopupTest, TheChosenItemsHandlerRuns)
{
    Vorn::CPopup popup(system, owner);
    Fake::FakePopupMenu& menu = *system.menus.back();
    std::vector<int> calls;
    popup.Add("one", [&] {
        calls.push_back(1);
        return true;
    });
    popup.Add("two", [&] {
        calls.push_back(2);
        return false;
    });

    // Numbers follow the order of adding, so 1525 is "two" and 1524 is "one"; choosing them in
    // that order gives calls 2, 1.
    menu.choice = 1525;
    EXPECT_TRUE(popup.Track()); // a handler's false still makes the choice a choice
    menu.choice = 1524;
    EXPECT_TRUE(popup.Track());
    EXPECT_THAT(calls, ElementsAre(2, 1));
}

TEST_F(CPopupTest, DismissedOrUnshownMenusCallNothing)
{
    Vorn::CPopup popup(system, owner);
    Fake::FakePopupMenu& menu = *system.menus.back();
    int calls = 0;
    popup.Add("item", [&] { return ++calls > 0; });

    // Zero is what the menu reports when it is closed without a choice.
    menu.choice = 0;
    EXPECT_FALSE(popup.Track());
    // The choice below is a valid one, so only the failed attempt to bring the owner to the front
    // can keep the handler from running.
    ownerWindow.canComeToFront = false;
    menu.choice = 1524;
    system.log.clear();
    EXPECT_FALSE(popup.Track());
    EXPECT_THAT(system.log, ElementsAre("SetForegroundWindow")); // the menu was not shown
    EXPECT_EQ(calls, 0);
}

TEST_F(CPopupTest, EmptyAndUnboundHandlersAreNeverCalled)
{
    Vorn::CPopup popup(system, owner);
    Fake::FakePopupMenu& menu = *system.menus.back();
    // Calling an empty boost::function throws, so Track has to check before it calls. It still
    // returns true, because a choice was made.
    popup.Add("empty", boost::function<bool()>());
    menu.choice = 1524;
    EXPECT_TRUE(popup.Track());
    menu.choice = 4000;
    EXPECT_TRUE(popup.Track());
}

TEST_F(CPopupTest, DispatchRunsAnItemChosenElsewhereWithoutShowingTheMenu)
{
    Vorn::CPopup popup(system, owner);
    EXPECT_EQ(popup.Menu(), system.menus.back());
    std::vector<int> calls;
    popup.Add("one", [&] {
        calls.push_back(1);
        return true;
    });
    popup.Add("two", [&] {
        calls.push_back(2);
        return false;
    });
    popup.Add("empty", boost::function<bool()>());
    // Drops what building the popup and adding items logged, so the last check sees only Dispatch.
    system.log.clear();

    EXPECT_FALSE(popup.Dispatch(1525)); // the handler's own result
    EXPECT_TRUE(popup.Dispatch(1524));
    EXPECT_FALSE(popup.Dispatch(1526)); // empty: nothing is called
    EXPECT_FALSE(popup.Dispatch(4000)); // no such item
    EXPECT_THAT(calls, ElementsAre(2, 1));
    EXPECT_THAT(system.log, testing::IsEmpty()); // neither the window nor the menu is asked for anything
}

TEST_F(CPopupTest, TheOwnerIsReadWhenTheMenuIsShown)
{
    Platform::IDialogWindow* later = nullptr;
    // The popup keeps referring to the variable, not to the null it holds now, so the variable
    // must outlive the popup.
    Vorn::CPopup popup(system, later);
    Fake::FakePopupMenu& menu = *system.menus.back();
    menu.choice = 1524;
    EXPECT_FALSE(popup.Track()); // no window yet
    later = owner;
    EXPECT_TRUE(popup.Track());
}

TEST(CDispatcher, BindKeepsTheFirstHandler)
{
    Vorn::CPopup::Dispatcher dispatcher;
    dispatcher.Bind(7, [] { return true; });
    // The second Bind on 7 changes nothing: Dispatch(7) still gives the first handler's true. An
    // unbound number gives false.
    dispatcher.Bind(7, [] { return false; });
    EXPECT_TRUE(dispatcher.Dispatch(7));
    EXPECT_FALSE(dispatcher.Dispatch(8));
}

} // namespace
