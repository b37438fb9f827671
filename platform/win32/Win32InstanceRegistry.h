// SPDX-License-Identifier: MIT
// Another running copy on Windows: the named mutex, its window found by class and title, and its quick window asked
// for by a WM_COPYDATA request.
#pragma once

#include "platform/IInstanceRegistry.h"

#include "platform/win32/Win32Api.h"

namespace Platform {

class Win32RemoteWindow : public IRemoteWindow {
public:
    explicit Win32RemoteWindow(HWND window) : m_window(window) {}

    bool IsIconic() override;
    void ShowWindow(int showCommand) override;
    void PostMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) override;
    void SetForegroundWindow() override;
    // Sends the text to the quick window of the process that owns this window.
    bool OpenQuickWindow(std::string_view text) override;

private:
    HWND m_window;
};

class Win32InstanceRegistry : public IInstanceRegistry {
public:
    // The mutex handle stays open for the life of the process; the system closes it.
    bool CreateMutex(std::string_view name) override;
    void ReleaseMutex() override;
    std::unique_ptr<IRemoteWindow> FindWindow(std::string_view className, std::string_view title) override;

private:
    HANDLE m_mutex = nullptr;
};

} // namespace Platform
