// SPDX-License-Identifier: MIT
// Files dropped on the Win32 dialog window: the shell's WM_DROPFILES reaches the program as UTF-8 paths, once the
// window accepts drops. A window hidden or minimised before its modal run stays so in it.
#include "platform/win32/Win32DialogWindow.h"
#include "app/Resources.h"
#include "platform/win32/Win32Api.h"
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
