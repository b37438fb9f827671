// SPDX-License-Identifier: MIT
// The start at sign-in as the user turns it on and off: a check item of the main window's system menu, and the
// command line's --autostart.
#pragma once

#include "app/ListCommands.h"
#include "app/Texts.h"
#include "platform/IAutostart.h"
#include "platform/IDialogWindow.h"

#include <memory>
#include <string>

inline constexpr std::string_view kMenuSignInStart = N_("로그인할 때 시작");

// Why the start at sign-in was not changed, as the warning box says it.
std::string SignInFailureMessage(const Platform::AutostartResult& result);

// The system-menu item: checked while the start at sign-in is on.
class CSignInItem {
public:
    static constexpr unsigned kCommand = 0x0020;

    // Without `autostart` (a system without a start at sign-in) there is no item.
    explicit CSignInItem(std::unique_ptr<Platform::IAutostart> autostart = nullptr) : m_autostart(std::move(autostart))
    {}

    // Appends the item to the window's system menu, marked as the start stands now.
    void Append(Platform::IDialogWindow& window) const;
    // Marks the item as the start stands now: it may have been changed elsewhere since.
    void Refresh(Platform::IDialogWindow& window) const;
    // The item was chosen: turns the start on when it is off, else off. What failed, for the warning box; empty when
    // it was changed.
    std::string Toggle(Platform::IDialogWindow& window);

private:
    std::unique_ptr<Platform::IAutostart> m_autostart;
};

// --autostart on|off: the start at sign-in turned on or off, or on standard error why not, with status 1.
CommandOutcome SetSignInStart(Platform::IAutostart& autostart, bool on);
