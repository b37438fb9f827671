// SPDX-License-Identifier: MIT
// Finding another running copy of the program and talking to its window.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

namespace Platform {

// The main window of another running copy.
class IRemoteWindow {
public:
    virtual ~IRemoteWindow() = default;

    virtual bool IsIconic() = 0;
    virtual void ShowWindow(int showCommand) = 0;
    virtual void PostMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) = 0;
    virtual void SetForegroundWindow() = 0;
};

class IInstanceRegistry {
public:
    virtual ~IInstanceRegistry() = default;

    // Creates the per-user name that marks a running copy; holds it for the life of the process. True when
    // the name was there already (another copy holds it).
    virtual bool CreateMutex(std::string_view name) = 0;
    virtual void ReleaseMutex() = 0;
    // The window of a running copy with this window class and title, or null.
    virtual std::unique_ptr<IRemoteWindow> FindWindow(std::string_view className, std::string_view title) = 0;
};

} // namespace Platform
