// SPDX-License-Identifier: MIT
// The quick window on Windows, driven through its real controls: text typed into the field filters the real list
// of a real main dialog, the keys move the choice and start the chosen entry through the shell, the message line,
// and a later start's request for the window.
#include "platform/win32/Win32QuickWindow.h"
#include "app/CHotkeyBinding.h"
#include "app/CQuickWindow.h"
#include "app/CQuillrunDlg.h"
#include "platform/IInstanceRegistry.h"
#include "platform/win32/Win32Api.h"
#include "platform/win32/Win32DialogWindow.h"
#include "platform/win32/Win32InstanceRegistry.h"
#include "platform/win32/Win32Text.h"
#include "platform/win32/Win32WindowSystem.h"

#include <imm.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Records the programs it is asked to start, starting none.
struct RecordingShell : Platform::IShell {
    Platform::OpenResult Open(std::string_view path, std::string_view, std::string_view) override
    {
        opened.emplace_back(path);
        return Platform::OpenResult::Started();
    }
    Platform::Icon ExtractIcon(std::string_view) override { return {}; }

    std::vector<std::string> opened;
};

const std::vector<ShortcutEntry> kEntries = {
    ShortcutEntry("Character Map", "", "C:\\Tools\\charmap.exe", "C:\\Tools"),
    ShortcutEntry("Terminal", "", "C:\\Tools\\term.exe", "C:\\Tools"),
    ShortcutEntry("recorder", "-a b", "C:\\Rec\\recorder.exe", "C:\\Rec"),
    ShortcutEntry("record player", "", "C:\\Play\\player.exe", "C:\\Play"),
    ShortcutEntry("크롬", "", "C:\\Web\\browser.exe", "C:\\Web"),
};

std::wstring TextOf(HWND window)
{
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

class Win32QuickWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        InitCommonControls(); // as the program does before its first window
        ASSERT_TRUE(dialog.Create());
        ASSERT_TRUE(quick.HasWindow());
        window = FindWindowW(Platform::kQuickWindowClass, Platform::Widen(kQuickWindowTitle).c_str());
        ASSERT_NE(window, nullptr);
        field = FindWindowExW(window, nullptr, L"EDIT", nullptr);
        results = FindWindowExW(window, nullptr, L"LISTBOX", nullptr);
        message = FindWindowExW(window, nullptr, L"STATIC", nullptr);
        ASSERT_NE(field, nullptr);
        ASSERT_NE(results, nullptr);
        ASSERT_NE(message, nullptr);
    }
    void TearDown() override { DispatchWaiting(); }

    void SetList(const std::vector<ShortcutEntry>& entries)
    {
        dialog.Entries() = entries;
        dialog.RefreshList();
    }
    // Types `text` into the field as the keyboard's characters arrive.
    void Type(std::string_view text)
    {
        for (wchar_t unit : Platform::Widen(text))
            SendMessageW(field, WM_CHAR, unit, 1);
    }
    void Key(WPARAM key) { SendMessageW(field, WM_KEYDOWN, key, 1); }
    std::vector<std::string> Rows() const
    {
        std::vector<std::string> rows;
        const auto count = SendMessageW(results, LB_GETCOUNT, 0, 0);
        for (LRESULT row = 0; row < count; ++row) {
            std::wstring text(static_cast<std::size_t>(SendMessageW(results, LB_GETTEXTLEN, row, 0)) + 1, L'\0');
            text.resize(static_cast<std::size_t>(
                SendMessageW(results, LB_GETTEXT, row, reinterpret_cast<LPARAM>(text.data()))));
            rows.push_back(Platform::Narrow(text));
        }
        return rows;
    }
    LRESULT Chosen() const { return SendMessageW(results, LB_GETCURSEL, 0, 0); }
    static void DispatchWaiting()
    {
        MSG waiting;
        while (PeekMessageW(&waiting, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&waiting);
            DispatchMessageW(&waiting);
        }
    }

    Platform::Win32WindowSystem system;
    RecordingShell shell;
    CQuillrunDlg dialog{system, shell};
    CQuickWindow quick{system, shell, dialog};
    HWND window = nullptr;
    HWND field = nullptr;
    HWND results = nullptr;
    HWND message = nullptr;
};

TEST_F(Win32QuickWindowTest, IsAnUncaptionedPopupAboveTheOthersShownWithItsTextSelected)
{
    SetList(kEntries);
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_EQ(TextOf(window), L"Quillrun 찾기");
    const auto style = GetWindowLongPtrW(window, GWL_STYLE);
    EXPECT_NE(style & WS_POPUP, 0);
    EXPECT_EQ(style & WS_CAPTION, WS_BORDER);
    EXPECT_NE(GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);

    quick.Open("크롬");
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(TextOf(field), L"크롬");
    DWORD start = 1;
    DWORD end = 0;
    SendMessageW(field, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 0U);
    EXPECT_EQ(end, 2U);
    EXPECT_THAT(Rows(), ElementsAre("크롬"));
    EXPECT_EQ(GetFocus(), field);
}

TEST_F(Win32QuickWindowTest, TypingFiltersAtOnceAndEnterStartsTheTopEntryAndHides)
{
    SetList(kEntries);
    quick.Open("");
    Type("rec");
    EXPECT_THAT(Rows(), ElementsAre("recorder", "record player"));
    EXPECT_EQ(Chosen(), 0);
    Type("ord p");
    EXPECT_THAT(Rows(), ElementsAre("record player"));
    Key(VK_RETURN);
    EXPECT_THAT(shell.opened, ElementsAre("C:\\Play\\player.exe"));
    EXPECT_FALSE(IsWindowVisible(window));
}

TEST_F(Win32QuickWindowTest, ArrowsAndTabMoveTheChoiceAndEnterStartsTheChosen)
{
    SetList(kEntries);
    quick.Open("");
    Type("rec");
    Key(VK_DOWN);
    EXPECT_EQ(Chosen(), 1);
    Key(VK_UP);
    EXPECT_EQ(Chosen(), 0);
    Key(VK_TAB);
    EXPECT_EQ(Chosen(), 1);
    Key(VK_RETURN);
    EXPECT_THAT(shell.opened, ElementsAre("C:\\Play\\player.exe"));
}

TEST_F(Win32QuickWindowTest, AltNumberStartsThatRow)
{
    SetList(kEntries);
    quick.Open("rec");
    constexpr LPARAM kAltDown = 1L << 29;
    SendMessageW(field, WM_SYSKEYDOWN, '2', kAltDown | 1);
    EXPECT_THAT(shell.opened, ElementsAre("C:\\Play\\player.exe"));
}

TEST_F(Win32QuickWindowTest, AClickOnARowStartsThatRow)
{
    SetList(kEntries);
    quick.Open("rec");
    RECT row = {};
    ASSERT_NE(SendMessageW(results, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&row)), LB_ERR);
    const LPARAM point = MAKELPARAM(row.left + 10, (row.top + row.bottom) / 2);
    SendMessageW(results, WM_LBUTTONDOWN, MK_LBUTTON, point);
    SendMessageW(results, WM_LBUTTONUP, 0, point);
    EXPECT_THAT(shell.opened, ElementsAre("C:\\Play\\player.exe"));
    EXPECT_FALSE(IsWindowVisible(window));
}

TEST_F(Win32QuickWindowTest, EscapeHidesWithoutStarting)
{
    SetList(kEntries);
    quick.Open("term");
    ASSERT_TRUE(IsWindowVisible(window));
    Key(VK_ESCAPE);
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_THAT(shell.opened, IsEmpty());
}

// Another top-level window of this thread, shown, for the activation to go to.
class OtherWindow {
public:
    OtherWindow()
        : m_window(CreateWindowExW(0, L"STATIC", L"other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 100, nullptr,
                                   nullptr, GetModuleHandleW(nullptr), nullptr))
    {}
    ~OtherWindow() { DestroyWindow(m_window); }
    OtherWindow(const OtherWindow&) = delete;
    OtherWindow& operator=(const OtherWindow&) = delete;
    HWND Handle() const { return m_window; }

private:
    HWND m_window;
};

// Handles the thread's messages until `done` holds or none came for a while (the window decides where the
// activation went once it has settled, and looks again while no window has it).
template <typename Done> bool DispatchUntil(Done done)
{
    int idle = 0;
    for (int round = 0; round < 1000 && idle < 50 && !done(); ++round) {
        if (MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT) == WAIT_TIMEOUT) {
            ++idle;
            continue;
        }
        MSG waiting;
        while (PeekMessageW(&waiting, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&waiting);
            DispatchMessageW(&waiting);
        }
    }
    return done();
}

TEST_F(Win32QuickWindowTest, AnotherWindowTakingTheActivationHidesIt)
{
    SetList(kEntries);
    quick.Open("term");
    ASSERT_TRUE(IsWindowVisible(window));
    OtherWindow other;
    ASSERT_TRUE(SetForegroundWindow(other.Handle()));
    EXPECT_TRUE(DispatchUntil([this] { return !IsWindowVisible(window); }));
    EXPECT_THAT(shell.opened, IsEmpty());
}

TEST_F(Win32QuickWindowTest, TheActivationBackBeforeItSettledKeepsItShownWithTheKeyboard)
{
    SetList(kEntries);
    OtherWindow other;
    quick.Open("term");
    ASSERT_TRUE(IsWindowVisible(window));
    ASSERT_EQ(GetActiveWindow(), window);
    // Taken and given back before the window saw where it went, as a program that takes the activation for a moment.
    SetForegroundWindow(other.Handle());
    SetForegroundWindow(window);
    DispatchUntil([] { return false; });
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(GetFocus(), field);
    EXPECT_EQ(TextOf(field), L"term");
}

TEST_F(Win32QuickWindowTest, NothingToShowSaysSoInOneLineAndEnterDoesNothing)
{
    quick.Open("");
    EXPECT_TRUE(IsWindowVisible(message));
    EXPECT_FALSE(IsWindowVisible(results));
    EXPECT_EQ(Platform::Narrow(TextOf(message)), kMsgQuickListEmpty);
    Key(VK_RETURN);
    EXPECT_THAT(shell.opened, IsEmpty());

    SetList(kEntries);
    EXPECT_FALSE(IsWindowVisible(message));
    EXPECT_TRUE(IsWindowVisible(results));
    Type("qqqzzz");
    EXPECT_TRUE(IsWindowVisible(message));
    EXPECT_EQ(Platform::Narrow(TextOf(message)), kMsgQuickNothingFound);
    Key(VK_RETURN);
    EXPECT_THAT(shell.opened, IsEmpty());
}

// The longest notice, a key the desktop gives no program, shows whole: wrapped within the line's place.
TEST_F(Win32QuickWindowTest, ALongNoticeShowsWhole)
{
    const std::string notice =
        HotkeyFailureMessage("Ctrl+Alt+Space", {Platform::HotkeyStatus::State::Unsupported, {}, {}});
    quick.SetNotice(notice);
    quick.Open("");
    ASSERT_TRUE(IsWindowVisible(message));
    EXPECT_EQ(Platform::Narrow(TextOf(message)), notice);
    RECT room = {};
    GetClientRect(message, &room);
    HDC context = GetDC(message);
    HGDIOBJ font = SelectObject(context, reinterpret_cast<HGDIOBJ>(SendMessageW(message, WM_GETFONT, 0, 0)));
    RECT needed = {0, 0, room.right, 0};
    const std::wstring text = TextOf(message);
    DrawTextW(context, text.c_str(), static_cast<int>(text.size()), &needed, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(context, font);
    ReleaseDC(message, context);
    EXPECT_LE(needed.right, room.right);
    EXPECT_LE(needed.bottom, room.bottom) << "the notice needs " << needed.bottom << " px of " << room.bottom;
    EXPECT_GT(needed.bottom, 0);
}

// Sets the input method's composition of the field's context, as the input method does at each key.
void Compose(HWND field, std::wstring text)
{
    HIMC context = ImmGetContext(field);
    ASSERT_NE(context, nullptr);
    EXPECT_TRUE(ImmSetCompositionStringW(context, SCS_SETSTR, text.data(),
                                         static_cast<DWORD>(text.size() * sizeof(wchar_t)), nullptr, 0));
    ImmReleaseContext(field, context);
}

TEST_F(Win32QuickWindowTest, TheInputMethodsCompositionIsPartOfTheTextAndEnterTakesItAsItStands)
{
    SetList(kEntries);
    quick.Open("");
    // A syllable growing in composition, never committed: each state of it finds at once, and the composition is
    // in the text once.
    Compose(field, L"크");
    EXPECT_THAT(Rows(), ElementsAre("크롬"));
    Compose(field, L"크로");
    EXPECT_THAT(Rows(), ElementsAre("크롬"));
    Compose(field, L"크록");
    EXPECT_THAT(Rows(), IsEmpty());
    Compose(field, L"크로");
    Key(VK_RETURN);
    EXPECT_THAT(shell.opened, ElementsAre("C:\\Web\\browser.exe"));
}

// A later start's request as WM_COPYDATA carries it.
LRESULT SendRequest(HWND window, ULONG_PTR tag, std::string_view text)
{
    COPYDATASTRUCT data = {};
    data.dwData = tag;
    data.cbData = static_cast<DWORD>(text.size());
    data.lpData = const_cast<char*>(text.data());
    return SendMessageW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
}

TEST_F(Win32QuickWindowTest, ALaterStartsRequestOpensTheWindowWithItsText)
{
    SetList(kEntries);
    EXPECT_EQ(SendRequest(window, Platform::kQuickOpenRequestTag, "term"), TRUE);
    DispatchWaiting();
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(TextOf(field), L"term");
    EXPECT_THAT(Rows(), ElementsAre("Terminal", "Character Map"));
}

TEST_F(Win32QuickWindowTest, TheRunningCopysMainWindowPassesARequestToItsQuickWindow)
{
    SetList(kEntries);
    auto* main = dynamic_cast<Platform::Win32DialogWindow*>(dialog.Window());
    ASSERT_NE(main, nullptr);
    Platform::Win32RemoteWindow running(main->Handle());
    EXPECT_FALSE(running.OpenQuickWindow("te\x01rm"));
    DispatchWaiting();
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_TRUE(running.OpenQuickWindow("rec"));
    DispatchWaiting();
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(TextOf(field), L"rec");
    EXPECT_THAT(Rows(), ElementsAre("recorder", "record player"));
}

struct BadRequest {
    const char* name;
    ULONG_PTR tag;
    std::string text;
    friend std::ostream& operator<<(std::ostream& out, const BadRequest& request) { return out << request.name; }
};

class Win32QuickWindowBadRequest : public Win32QuickWindowTest, public testing::WithParamInterface<BadRequest> {};

TEST_P(Win32QuickWindowBadRequest, IsRefusedAndShowsNothing)
{
    SetList(kEntries);
    EXPECT_EQ(SendRequest(window, GetParam().tag, GetParam().text), FALSE);
    DispatchWaiting();
    EXPECT_FALSE(IsWindowVisible(window));
}

INSTANTIATE_TEST_SUITE_P(Requests, Win32QuickWindowBadRequest,
                         testing::Values(BadRequest{"OtherTag", Platform::kQuickOpenRequestTag + 1, "term"},
                                         BadRequest{"LineBreak", Platform::kQuickOpenRequestTag, "te\nrm"},
                                         BadRequest{"NotUtf8", Platform::kQuickOpenRequestTag, "te\xFFrm"},
                                         BadRequest{"TooLong", Platform::kQuickOpenRequestTag,
                                                    std::string(Platform::kMaxFindText + 1, 'a')}),
                         [](const testing::TestParamInfo<BadRequest>& info) { return info.param.name; });

} // namespace
