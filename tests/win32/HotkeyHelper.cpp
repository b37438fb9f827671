// SPDX-License-Identifier: MIT
// Another program at the keyboard, for the desktop-wide key's tests:
//   hotkey_helper press   types Ctrl+Alt+Space once through SendInput (Ctrl, Alt, Space down, then up)
//   hotkey_helper hold    holds Ctrl+Alt+Space down as a keyboard repeats a held key (three key-downs of Space
//                         a tenth of a second apart), then lets go
//   hotkey_helper bind    asks for Ctrl+Alt+Space itself and prints how that ended: the state (Bound, Taken,
//                         Failed, ...) on the first line, the reason on the second (UTF-8)
//   hotkey_helper keep    asks for Ctrl+Alt+Space, prints how that ended as bind does, and keeps the key until it
//                         is ended (five minutes at most)
// Exit status 1 when the keys could not be sent.
#include "app/CHotkeyBinding.h"
#include "platform/win32/Win32GlobalHotkey.h"

#include "platform/win32/Win32Api.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

INPUT Key(WORD virtualKey, bool down)
{
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    return input;
}

bool Send(std::vector<INPUT> inputs)
{
    return SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)) == inputs.size();
}

// The system has taken the key-ups in once none of the keys shows down any more; up to five seconds.
void WaitForKeysUp()
{
    for (int tries = 0; tries < 250; ++tries) {
        if (!(GetAsyncKeyState(VK_SPACE) & 0x8000) && !(GetAsyncKeyState(VK_MENU) & 0x8000) &&
            !(GetAsyncKeyState(VK_CONTROL) & 0x8000))
            return;
        Sleep(20);
    }
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    const std::wstring command = argc > 1 ? argv[1] : L"";
    const std::vector<INPUT> modifiersDown = {Key(VK_CONTROL, true), Key(VK_MENU, true)};
    const std::vector<INPUT> allUp = {Key(VK_SPACE, false), Key(VK_MENU, false), Key(VK_CONTROL, false)};
    if (command == L"press") {
        std::vector<INPUT> inputs = modifiersDown;
        inputs.push_back(Key(VK_SPACE, true));
        inputs.insert(inputs.end(), allUp.begin(), allUp.end());
        if (!Send(inputs))
            return 1;
        WaitForKeysUp();
        return 0;
    }
    if (command == L"hold") {
        if (!Send(modifiersDown))
            return 1;
        for (int repeat = 0; repeat < 3; ++repeat) {
            if (repeat > 0)
                Sleep(100);
            if (!Send({Key(VK_SPACE, true)}))
                return 1;
        }
        Sleep(100);
        if (!Send(allUp))
            return 1;
        WaitForKeysUp();
        return 0;
    }
    if (command == L"bind" || command == L"keep") {
        Platform::Win32GlobalHotkey hotkey;
        Platform::HotkeyStatus status;
        hotkey.Bind(
            {Platform::Hotkey::kCtrl | Platform::Hotkey::kAlt, "Space"}, [] {},
            [&status](const Platform::HotkeyStatus& settled) { status = settled; });
        std::printf("%s\n%s\n", HotkeyStateName(status.state), status.reason.c_str());
        std::fflush(stdout);
        if (command == L"keep") {
            SetTimer(nullptr, 0, 300000, nullptr);
            MSG message;
            while (GetMessageW(&message, nullptr, 0, 0) > 0 && message.message != WM_TIMER)
                DispatchMessageW(&message);
        }
        return 0;
    }
    return 1;
}
