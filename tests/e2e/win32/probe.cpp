// SPDX-License-Identifier: MIT
// Looks at the running Quillrun's main window from outside, as another Windows program sees it, for the
// end-to-end script. Finds it by the dialog class "#32770" and the title "Quillrun". Prints UTF-8.
//   probe window        class, caption and visibility of the window, then "control ID TEXT" for each child
//   probe rect ID       the screen rectangle (left top right bottom) of control ID (0: the window's client area)
//   probe list ID       the strings of list box ID, one a line
//   probe minbox        the screen position of the caption's minimise box
//   probe closebox      the screen position of the caption's close box
//   probe syscommand N  posts the system command N to the window, as its system menu does
//   probe question      the text of the question box over the window (a "#32770" box of the same title with a No
//                       button)
//   probe answer ID     chooses button ID of the question box (IDYES 6, IDNO 7, IDCANCEL 2)
//   probe key VK        posts the key down of virtual key VK to the window's text field (its first EDIT)
//   probe focus         "foreground 1" when the window is the foreground window (else 0), then "focus ID" of the
//                       control that has the keyboard focus in the window's thread (none: "focus none")
//   probe selected ID   the text of list box ID's selected item (exit status 1 when none is selected)
//   probe itemrect ID N the screen rectangle (left top right bottom) of item N of list box ID
//   probe box           the text of the message box over the program (a "#32770" box titled "Quillrun" with an OK
//                       button and no No button)
//   probe box-ok        presses that box's OK button
//   probe press VK...   presses the keys through SendInput in order and lets them go in the reverse order, as a
//                       user's chord (17 13: Ctrl+Enter), to whichever window has the keyboard
//   probe type TEXT     types TEXT through SendInput as the keyboard's characters, to whichever window has it
//   probe save NAME     puts NAME into the file name of the file dialog over the main window and presses its OK
//                       button (exit status 1 when no such dialog is shown)
// With --about first, the commands look at the about box instead (class "#32770", title "Quillrun 정보"); with
// --quick first, at the quick window (title "Quillrun 찾기").
// Exit status 1 when there is no such window (or control).
#include <windows.h>

#include "ToolText.h"

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

std::wstring WindowText(HWND window)
{
    wchar_t text[1024] = {};
    SendMessageTimeoutW(window, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000, nullptr);
    return text;
}

BOOL CALLBACK PrintChild(HWND child, LPARAM)
{
    std::printf("control %d %s\n", GetDlgCtrlID(child), Utf8(WindowText(child)).c_str());
    return TRUE;
}

// The program's question box: a dialog of the main window's class and title, with a No button.
BOOL CALLBACK FindQuestion(HWND window, LPARAM found)
{
    wchar_t className[16] = {};
    GetClassNameW(window, className, 16);
    if (std::wstring(className) != L"#32770" || WindowText(window) != L"Quillrun" || !GetDlgItem(window, IDNO) ||
        !IsWindowVisible(window))
        return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

// The program's message box: a dialog of the main window's class and title with an OK button and no No button,
// and none of the main window's controls.
BOOL CALLBACK FindMessageBox(HWND window, LPARAM found)
{
    wchar_t className[16] = {};
    GetClassNameW(window, className, 16);
    if (std::wstring(className) != L"#32770" || WindowText(window) != L"Quillrun" || !GetDlgItem(window, IDOK) ||
        GetDlgItem(window, IDNO) || GetDlgItem(window, 1000) || !IsWindowVisible(window))
        return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

// The common file dialog over the main window: a dialog that it owns, with the file name box of either layout.
struct FileDialogSearch {
    HWND owner;
    HWND found;
};

BOOL CALLBACK FindFileDialog(HWND window, LPARAM search)
{
    auto* wanted = reinterpret_cast<FileDialogSearch*>(search);
    wchar_t className[16] = {};
    GetClassNameW(window, className, 16);
    constexpr int kExplorerNameBox = 1148; // cmb13
    constexpr int kOldNameBox = 1152;      // edt1
    if (std::wstring(className) != L"#32770" || GetWindow(window, GW_OWNER) != wanted->owner ||
        !IsWindowVisible(window) || (!GetDlgItem(window, kExplorerNameBox) && !GetDlgItem(window, kOldNameBox)))
        return TRUE;
    wanted->found = window;
    return FALSE;
}

bool SendInputs(std::vector<INPUT> inputs)
{
    return SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)) == inputs.size();
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    const bool about = argc > 1 && std::wstring(argv[1]) == L"--about";
    const bool quick = argc > 1 && std::wstring(argv[1]) == L"--quick";
    if (about || quick) {
        --argc;
        ++argv;
    }
    if (argc < 2)
        return 1;
    const std::wstring command = argv[1];
    if (command == L"press" && argc > 2) {
        std::vector<INPUT> inputs;
        for (int down = 1; down >= 0; --down)
            for (int index = 0; index < argc - 2; ++index) {
                INPUT input = {};
                input.type = INPUT_KEYBOARD;
                input.ki.wVk = static_cast<WORD>(_wtoi(argv[down ? 2 + index : argc - 1 - index]));
                input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
                inputs.push_back(input);
            }
        return SendInputs(inputs) ? 0 : 1;
    }
    if (command == L"type" && argc > 2) {
        std::vector<INPUT> inputs;
        for (const wchar_t* unit = argv[2]; *unit; ++unit)
            for (DWORD up : {DWORD{0}, DWORD{KEYEVENTF_KEYUP}}) {
                INPUT input = {};
                input.type = INPUT_KEYBOARD;
                input.ki.wScan = *unit;
                input.ki.dwFlags = KEYEVENTF_UNICODE | up;
                inputs.push_back(input);
            }
        return SendInputs(inputs) ? 0 : 1;
    }
    if (command == L"box" || command == L"box-ok") {
        HWND box = nullptr;
        EnumWindows(FindMessageBox, reinterpret_cast<LPARAM>(&box));
        if (!box)
            return 1;
        if (command == L"box") {
            std::printf("%s\n", Utf8(WindowText(GetDlgItem(box, 0xFFFF))).c_str());
            return 0;
        }
        return PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                            reinterpret_cast<LPARAM>(GetDlgItem(box, IDOK)))
                   ? 0
                   : 1;
    }
    if (command == L"question" || command == L"answer") {
        HWND box = nullptr;
        EnumWindows(FindQuestion, reinterpret_cast<LPARAM>(&box));
        if (!box)
            return 1;
        if (command == L"question") {
            // A message box's text is its static control 0xFFFF.
            std::printf("%s\n", Utf8(WindowText(GetDlgItem(box, 0xFFFF))).c_str());
            return 0;
        }
        if (argc < 3)
            return 1;
        const int id = _wtoi(argv[2]);
        return PostMessageW(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, id)))
                   ? 0
                   : 1;
    }
    HWND window = quick ? FindWindowW(nullptr, L"Quillrun \xCC3E\xAE30")
                        : FindWindowW(L"#32770", about ? L"Quillrun \xC815\xBCF4" : L"Quillrun");
    if (!window)
        return 1;
    if (command == L"save" && argc > 2) {
        FileDialogSearch search{window, nullptr};
        EnumWindows(FindFileDialog, reinterpret_cast<LPARAM>(&search));
        if (!search.found)
            return 1;
        const int box = GetDlgItem(search.found, 1148) ? 1148 : 1152;
        return SetDlgItemTextW(search.found, box, argv[2]) &&
                       PostMessageW(search.found, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                                    reinterpret_cast<LPARAM>(GetDlgItem(search.found, IDOK)))
                   ? 0
                   : 1;
    }
    if (command == L"key" && argc > 2) {
        HWND field = FindWindowExW(window, nullptr, L"EDIT", nullptr);
        return field && PostMessageW(field, WM_KEYDOWN, static_cast<WPARAM>(_wtoi(argv[2])), 1) ? 0 : 1;
    }
    if (command == L"focus") {
        GUITHREADINFO info = {};
        info.cbSize = sizeof info;
        const DWORD thread = GetWindowThreadProcessId(window, nullptr);
        const bool known = GetGUIThreadInfo(thread, &info) != FALSE;
        std::printf("foreground %d\n", GetForegroundWindow() == window ? 1 : 0);
        if (known && info.hwndFocus && (info.hwndFocus == window || IsChild(window, info.hwndFocus)))
            std::printf("focus %d\n", GetDlgCtrlID(info.hwndFocus));
        else
            std::printf("focus none\n");
        return 0;
    }
    if (command == L"selected" && argc > 2) {
        HWND list = GetDlgItem(window, _wtoi(argv[2]));
        const LRESULT selected = list ? SendMessageW(list, LB_GETCURSEL, 0, 0) : LB_ERR;
        if (selected == LB_ERR)
            return 1;
        std::wstring text(static_cast<size_t>(SendMessageW(list, LB_GETTEXTLEN, selected, 0)) + 1, L'\0');
        SendMessageW(list, LB_GETTEXT, selected, reinterpret_cast<LPARAM>(text.data()));
        std::printf("%s\n", Utf8(text.c_str()).c_str());
        return 0;
    }
    if (command == L"itemrect" && argc > 3) {
        HWND list = GetDlgItem(window, _wtoi(argv[2]));
        RECT item{};
        if (!list || SendMessageW(list, LB_GETITEMRECT, _wtoi(argv[3]), reinterpret_cast<LPARAM>(&item)) == LB_ERR)
            return 1;
        MapWindowPoints(list, nullptr, reinterpret_cast<POINT*>(&item), 2);
        std::printf("%ld %ld %ld %ld\n", item.left, item.top, item.right, item.bottom);
        return 0;
    }
    if (command == L"syscommand" && argc > 2)
        return PostMessageW(window, WM_SYSCOMMAND, static_cast<WPARAM>(_wtoi(argv[2])), 0) ? 0 : 1;
    if (command == L"window") {
        wchar_t className[256] = {};
        GetClassNameW(window, className, 256);
        std::printf("class %s\ncaption %s\nvisible %d\n", Utf8(className).c_str(), Utf8(WindowText(window)).c_str(),
                    IsWindowVisible(window) ? 1 : 0);
        EnumChildWindows(window, PrintChild, 0);
        return 0;
    }
    if (command == L"rect" && argc > 2) {
        const int id = _wtoi(argv[2]);
        HWND control = id == 0 ? window : GetDlgItem(window, id);
        if (!control)
            return 1;
        RECT area{};
        GetClientRect(control, &area);
        POINT corners[2] = {{area.left, area.top}, {area.right, area.bottom}};
        MapWindowPoints(control, nullptr, corners, 2);
        std::printf("%ld %ld %ld %ld\n", corners[0].x, corners[0].y, corners[1].x, corners[1].y);
        return 0;
    }
    if (command == L"list" && argc > 2) {
        HWND list = GetDlgItem(window, _wtoi(argv[2]));
        if (!list)
            return 1;
        const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            std::wstring text(static_cast<size_t>(SendMessageW(list, LB_GETTEXTLEN, i, 0)) + 1, L'\0');
            SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text.data()));
            std::printf("%s\n", Utf8(text.c_str()).c_str());
        }
        return 0;
    }
    if (command == L"minbox" || command == L"closebox") {
        const LRESULT wanted = command == L"minbox" ? HTMINBUTTON : HTCLOSE;
        RECT frame{};
        GetWindowRect(window, &frame);
        const int captionY = frame.top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2;
        for (int x = frame.right - 1; x > frame.left; --x) {
            DWORD_PTR hit = 0;
            SendMessageTimeoutW(window, WM_NCHITTEST, 0, MAKELPARAM(x, captionY), SMTO_ABORTIFHUNG, 5000, &hit);
            if (hit == static_cast<DWORD_PTR>(wanted)) {
                std::printf("%d %d\n", x - 4, captionY);
                return 0;
            }
        }
        return 1;
    }
    return 1;
}
