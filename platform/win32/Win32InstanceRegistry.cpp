// SPDX-License-Identifier: MIT
#include "platform/win32/Win32InstanceRegistry.h"

#include "platform/win32/Win32QuickWindow.h"
#include "platform/win32/Win32Text.h"

namespace Platform {

bool Win32RemoteWindow::IsIconic()
{
    return ::IsIconic(m_window) != FALSE;
}

void Win32RemoteWindow::ShowWindow(int showCommand)
{
    ::ShowWindow(m_window, showCommand);
}

void Win32RemoteWindow::PostMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam)
{
    PostMessageW(m_window, message, wParam, lParam);
}

void Win32RemoteWindow::SetForegroundWindow()
{
    ::SetForegroundWindow(m_window);
}

bool Win32RemoteWindow::OpenQuickWindow(std::string_view text)
{
    if (!IsFindText(text))
        return false;
    DWORD process = 0;
    if (!GetWindowThreadProcessId(m_window, &process))
        return false;
    // The quick window of the same copy as the main window: another program could have a window of that class.
    HWND quick = nullptr;
    for (;;) {
        quick = FindWindowExW(nullptr, quick, kQuickWindowClass, nullptr);
        if (!quick)
            return false;
        DWORD owner = 0;
        if (GetWindowThreadProcessId(quick, &owner) && owner == process)
            break;
    }
    // The running copy may then take the focus from this start, which has it.
    AllowSetForegroundWindow(process);
    COPYDATASTRUCT data = {};
    data.dwData = kQuickOpenRequestTag;
    data.cbData = static_cast<DWORD>(text.size());
    data.lpData = const_cast<char*>(text.data());
    DWORD_PTR answer = FALSE;
    constexpr UINT kAnswerMilliseconds = 5000;
    return SendMessageTimeoutW(quick, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG,
                               kAnswerMilliseconds, &answer) != 0 &&
           answer == TRUE;
}

bool Win32InstanceRegistry::CreateMutex(std::string_view name)
{
    m_mutex = CreateMutexW(nullptr, TRUE, Widen(name).c_str());
    // Read before any other call can change it.
    return GetLastError() == ERROR_ALREADY_EXISTS;
}

void Win32InstanceRegistry::ReleaseMutex()
{
    ::ReleaseMutex(m_mutex);
}

std::unique_ptr<IRemoteWindow> Win32InstanceRegistry::FindWindow(std::string_view className, std::string_view title)
{
    HWND window = FindWindowW(Widen(className).c_str(), Widen(title).c_str());
    if (!window)
        return nullptr;
    return std::make_unique<Win32RemoteWindow>(window);
}

} // namespace Platform
