// SPDX-License-Identifier: MIT
// The window system as the program's framework: it makes dialog windows from templates and runs them modally.
#pragma once

#include "platform/DialogTemplate.h"
#include "platform/IAutostart.h"
#include "platform/IDialogEvents.h"
#include "platform/IDialogWindow.h"
#include "platform/IFolderWatch.h"
#include "platform/IGlobalHotkey.h"
#include "platform/IPopupMenu.h"
#include "platform/IQuickWindow.h"
#include "platform/ITimer.h"

#include <memory>
#include <string_view>

namespace Platform {

class IWindowSystem {
public:
    virtual ~IWindowSystem() = default;

    // The caption of every message box.
    virtual void SetApplicationTitle(std::string_view title) = 0;
    // Makes the window, hidden; its events go to `events` until the window is gone.
    virtual std::unique_ptr<IDialogWindow> CreateDialogWindow(const DialogTemplate& dialog, IDialogEvents& events,
                                                              IDialogWindow* parent) = 0;
    // Shows the window and runs the event loop until the window's EndDialog; gives its result. The parent,
    // if any, takes no input meanwhile.
    virtual int RunModal(IDialogWindow& window) = 0;
    // A new, empty popup menu; null when none could be made.
    virtual std::unique_ptr<IPopupMenu> CreatePopupMenu() = 0;
    // The standard size of a large icon.
    virtual Size GetStandardIconSize() const = 0;
    // The desktop-wide key of this window system; null where it has none.
    virtual std::unique_ptr<IGlobalHotkey> CreateGlobalHotkey() { return nullptr; }
    // Makes the quick window, hidden, with `title`, its rows named `resultsName` for screen readers; its events go to
    // `events` until the window is gone. Null where this window system has none.
    virtual std::unique_ptr<IQuickWindow>
    CreateQuickWindow(std::string_view /*title*/, std::string_view /*resultsName*/, IQuickWindowEvents& /*events*/)
    {
        return nullptr;
    }
    // A watch of one folder whose events go to `events` while it lives; null where this window system has none (then
    // only a poll sees changes).
    virtual std::unique_ptr<IFolderWatch> CreateFolderWatch(IFolderWatchEvents& /*events*/) { return nullptr; }
    // A timer of the event loop; null where this window system has none.
    virtual std::unique_ptr<ITimer> CreateTimer() { return nullptr; }
    // The system's start at sign-in for this program; null where the system has none.
    virtual std::unique_ptr<IAutostart> CreateAutostart() { return nullptr; }
};

} // namespace Platform
