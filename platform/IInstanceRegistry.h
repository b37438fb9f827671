// SPDX-License-Identifier: MIT
// Finding another running copy of the program and talking to its window.
#pragma once

#include "config/CodePage.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace Platform {

// The longest text, in bytes, that a later start hands to the running copy's quick window.
inline constexpr std::size_t kMaxFindText = 1024;

// True when `text` may be handed over for the quick window: UTF-8 of at most kMaxFindText bytes, on one line
// without control characters.
inline bool IsFindText(std::string_view text)
{
    return text.size() <= kMaxFindText && Config::IsValidUtf8(text) &&
           std::none_of(text.begin(), text.end(), [](char c) {
               const auto byte = static_cast<unsigned char>(c);
               return byte < 0x20 || byte == 0x7F;
           });
}

// The main window of another running copy.
class IRemoteWindow {
public:
    virtual ~IRemoteWindow() = default;

    virtual bool IsIconic() = 0;
    virtual void ShowWindow(int showCommand) = 0;
    virtual void PostMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) = 0;
    virtual void SetForegroundWindow() = 0;
    // Asks the running copy to show its quick window with `text` (see IsFindText), handing it the focus as
    // SetForegroundWindow does. False where that copy cannot be asked.
    virtual bool OpenQuickWindow(std::string_view /*text*/) { return false; }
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
