// SPDX-License-Identifier: MIT
// Files dropped on the Win32 dialog window: the shell's WM_DROPFILES reaches the program as UTF-8 paths, once the
// window accepts drops. A window hidden or minimised before its modal run stays so in it. The window shows its
// template's texts, in the program's language, over the resource's source texts.
#include "platform/win32/Win32DialogWindow.h"
#include "app/CDialog.h"
#include "app/Resources.h"
#include "app/Texts.h"
#include "platform/win32/Win32Api.h"
#include "platform/win32/Win32Language.h"
#include "platform/win32/Win32Text.h"
#include "platform/win32/Win32WindowSystem.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

struct DropRecorder : Platform::IDialogEvents {
    void OnCommand(int, Platform::Notify) override {}
    void OnSysCommand(unsigned, std::intptr_t) override {}
    void OnPaint() override {}
    std::intptr_t OnMessage(unsigned, std::uintptr_t, std::intptr_t) override { return 0; }
    void OnDropFiles(const std::vector<std::string>& items) override { drops.push_back(items); }

    std::vector<std::vector<std::string>> drops;
};

// The memory the shell hands over with WM_DROPFILES: the header, then each path and a closing empty one.
HGLOBAL DropOf(const std::vector<std::wstring>& paths)
{
    std::wstring list;
    for (const std::wstring& path : paths)
        list.append(path).push_back(L'\0');
    list.push_back(L'\0');
    const size_t bytes = list.size() * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + bytes);
    auto* header = static_cast<DROPFILES*>(GlobalLock(memory));
    header->pFiles = sizeof(DROPFILES);
    header->fWide = TRUE;
    std::memcpy(header + 1, list.data(), bytes);
    GlobalUnlock(memory);
    return memory;
}

TEST(Win32DialogWindowTest, DroppedFilesArriveAsUtf8PathsInOrder)
{
    InitCommonControls(); // as the program does before its first window
    Platform::Win32WindowSystem system;
    DropRecorder events;
    auto window = system.CreateDialogWindow(Resources::MainDialog(), events, nullptr);
    auto* win32 = dynamic_cast<Platform::Win32DialogWindow*>(window.get());
    ASSERT_NE(win32, nullptr);
    ASSERT_NE(win32->Handle(), nullptr);
    HWND handle = win32->Handle();
    EXPECT_EQ(GetWindowLongPtrW(handle, GWL_EXSTYLE) & WS_EX_ACCEPTFILES, 0);

    win32->DragAcceptFiles(true);
    EXPECT_NE(GetWindowLongPtrW(handle, GWL_EXSTYLE) & WS_EX_ACCEPTFILES, 0);
    SendMessageW(handle, WM_DROPFILES, reinterpret_cast<WPARAM>(DropOf({L"C:\\Tools\\메모장.exe", L"Z:\\😀\\x.lnk"})),
                 0);
    EXPECT_THAT(events.drops, ElementsAre(ElementsAre("C:\\Tools\\메모장.exe", "Z:\\😀\\x.lnk")));

    win32->DragAcceptFiles(false);
    EXPECT_EQ(GetWindowLongPtrW(handle, GWL_EXSTYLE) & WS_EX_ACCEPTFILES, 0);
}

// The system menu's item shows the mark the program gives it, and the menu about to show is told to the program so
// that it can bring the mark up to date.
TEST(Win32DialogWindowTest, TheSystemMenusItemShowsItsMarkAndItsOpeningIsTold)
{
    InitCommonControls();
    Platform::Win32WindowSystem system;
    struct Opening : DropRecorder {
        std::intptr_t OnMessage(unsigned message, std::uintptr_t, std::intptr_t lParam) override
        {
            if (message == Platform::kWmInitMenuPopup && lParam == 1)
                ++openings;
            return 0;
        }
        int openings = 0;
    } events;
    auto window = system.CreateDialogWindow(Resources::MainDialog(), events, nullptr);
    auto* win32 = dynamic_cast<Platform::Win32DialogWindow*>(window.get());
    ASSERT_NE(win32, nullptr);
    win32->AppendSystemMenuItem(32, "로그인할 때 시작");
    HMENU menu = GetSystemMenu(win32->Handle(), FALSE);
    ASSERT_NE(menu, nullptr);
    for (const bool mark : {true, false}) {
        win32->CheckSystemMenuItem(32, mark);
        EXPECT_EQ((GetMenuState(menu, 32, MF_BYCOMMAND) & MF_CHECKED) != 0, mark);
    }
    SendMessageW(win32->Handle(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(0, TRUE));
    SendMessageW(win32->Handle(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(0, FALSE));
    EXPECT_EQ(events.openings, 1);
}

std::string TextOf(HWND window)
{
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return Platform::Narrow(text);
}

// The room a control's text takes in the control's font, as the control draws it.
SIZE TextSize(HWND control, const std::wstring& text, bool prefix)
{
    HDC context = GetDC(control);
    HGDIOBJ font = SelectObject(context, reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0)));
    RECT needed = {};
    DrawTextW(context, text.c_str(), static_cast<int>(text.size()), &needed,
              DT_CALCRECT | DT_SINGLELINE | (prefix ? 0 : DT_NOPREFIX));
    SelectObject(context, font);
    ReleaseDC(control, context);
    return {needed.right - needed.left, needed.bottom - needed.top};
}

// Over the resource's source texts the window shows its template's, in the program's language, every control (those
// without an id too) in template order; each text within its control's place, a button's within its edges.
TEST(Win32DialogWindowTest, ShowsEachTextOfTheTemplateWhole)
{
    InitCommonControls();
    for (const char* language : {"", "en"}) {
        const std::vector<std::string> chosen =
            UseLanguage({"", "", "", *language ? "en_US" : "C"}, Platform::ResourceCatalogs(), {});
        EXPECT_EQ(chosen.empty() ? "" : chosen.front(), std::string(language));
        EXPECT_EQ(TranslatedTemplate(Resources::AboutBox()).caption, *language ? "About Quillrun" : "Quillrun 정보");
        for (const Platform::DialogTemplate* source : {&Resources::MainDialog(), &Resources::AboutBox()}) {
            const Platform::DialogTemplate shown = TranslatedTemplate(*source);
            Platform::Win32WindowSystem system;
            DropRecorder events;
            auto window = system.CreateDialogWindow(shown, events, nullptr);
            auto* win32 = dynamic_cast<Platform::Win32DialogWindow*>(window.get());
            ASSERT_NE(win32, nullptr);
            EXPECT_EQ(TextOf(win32->Handle()), shown.caption);
            HWND child = GetWindow(win32->Handle(), GW_CHILD);
            for (const Platform::ControlTemplate& control : shown.controls) {
                ASSERT_NE(child, nullptr);
                const bool button = control.kind == Platform::ControlKind::PushButton ||
                                    control.kind == Platform::ControlKind::DefPushButton;
                if (control.kind != Platform::ControlKind::Icon && control.kind != Platform::ControlKind::ListBox) {
                    EXPECT_EQ(TextOf(child), control.text) << language;
                }
                if ((button || control.kind == Platform::ControlKind::Static) && !control.text.empty()) {
                    RECT room = {};
                    GetClientRect(child, &room);
                    const int edges = button ? 2 * (GetSystemMetrics(SM_CXEDGE) + 1) : 0;
                    const SIZE needed = TextSize(child, Platform::Widen(control.text), !control.noPrefix);
                    EXPECT_LE(needed.cx, room.right - edges) << control.text << " (" << language << ")";
                    EXPECT_LE(needed.cy, room.bottom) << control.text << " (" << language << ")";
                }
                child = GetWindow(child, GW_HWNDNEXT);
            }
        }
    }
    UseLanguage({}, {}, {});
}

// Looks at the window once its run has begun, then ends the run.
struct RunWatcher : Platform::IDialogEvents {
    static constexpr unsigned kLook = WM_APP + 7;

    void OnCommand(int, Platform::Notify) override {}
    void OnSysCommand(unsigned, std::intptr_t) override {}
    void OnPaint() override {}
    std::intptr_t OnMessage(unsigned message, std::uintptr_t, std::intptr_t) override
    {
        if (message == kLook && window) {
            shownInRun = IsWindowVisible(window->Handle()) != FALSE;
            iconicInRun = IsIconic(window->Handle()) != FALSE;
            window->EndDialog(1);
        }
        return 0;
    }
    void OnDropFiles(const std::vector<std::string>&) override {}

    Platform::Win32DialogWindow* window = nullptr;
    bool shownInRun = false;
    bool iconicInRun = false;
};

// A window hidden or minimised before its run (a start into the tray, or minimised where there is none) runs so; any
// other is shown.
TEST(Win32DialogWindowTest, AWindowHiddenOrMinimisedBeforeItsRunRunsSoAnyOtherIsShown)
{
    InitCommonControls();
    Platform::Win32WindowSystem system;
    struct Case {
        const char* name;
        std::optional<int> showCommand; // before the run
        bool shown;
        bool iconic;
    };
    for (const Case& c :
         {Case{"left as made", std::nullopt, true, false}, Case{"hidden", Platform::kSwHide, false, false},
          Case{"minimised", Platform::kSwMinimize, true, true}}) {
        SCOPED_TRACE(c.name);
        RunWatcher events;
        auto window = system.CreateDialogWindow(Resources::MainDialog(), events, nullptr);
        events.window = dynamic_cast<Platform::Win32DialogWindow*>(window.get());
        ASSERT_NE(events.window, nullptr);
        if (c.showCommand)
            window->ShowWindow(*c.showCommand);
        window->PostMessage(RunWatcher::kLook, 0, 0);
        EXPECT_EQ(system.RunModal(*window), 1);
        EXPECT_EQ(events.shownInRun, c.shown);
        EXPECT_EQ(events.iconicInRun, c.iconic);
    }
}

} // namespace
