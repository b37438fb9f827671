// SPDX-License-Identifier: MIT
// The main window's icon in the notification area.
#pragma once

#include "platform/IDialogWindow.h"
#include "platform/IPopupMenu.h"

#include <string_view>

// The icon's number: with the window, it names the icon to the notification area.
inline constexpr unsigned kTrayIconId = 128;

// Adds the window's icon with the tip, makes the icon the window's large one and hides the window. `menu`, when
// given, is offered as the icon's own menu to notification areas that draw it themselves; it must outlive the icon.
void TrayAddIcon(Platform::IDialogWindow& window, const Platform::Icon& icon, std::string_view tip,
                 const Platform::IPopupMenu* menu = nullptr);
// Shows a balloon with `text` under `title` over the window's icon, which must be there; false when none could
// be shown.
bool TrayShowBalloon(Platform::IDialogWindow& window, std::string_view title, std::string_view text);
// Removes the window's icon.
void TrayDeleteIcon(Platform::IDialogWindow& window);
// Removes the window's icon and shows the window.
void TrayDeleteIconAndShow(Platform::IDialogWindow& window);
