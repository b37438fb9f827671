// SPDX-License-Identifier: MIT
// Keys as the desktop portal writes them ("CTRL+ALT+space", the XDG shortcuts form) and as the settings write them
// ("Ctrl+Alt+Space").
#pragma once

#include "platform/IGlobalHotkey.h"

#include <optional>
#include <string>
#include <string_view>

namespace Platform::detail {

// The key as a preferred trigger: modifiers CTRL, ALT, SHIFT, LOGO, then the key's keysym name.
std::string ToPortalTrigger(const Hotkey& key);
// The key in the settings' form: "Ctrl+Alt+Shift+Super+Key", modifiers in that order.
std::string FormatHotkey(const Hotkey& key);
// A trigger as a desktop describes it ("CTRL+ALT+space", "Ctrl+Alt+Space", "Super+F5"); nothing when a piece of it
// is no modifier or key the settings can name.
std::optional<Hotkey> ParseTriggerDescription(std::string_view description);

} // namespace Platform::detail
