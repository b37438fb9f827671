// SPDX-License-Identifier: MIT
// Keys as the desktop portal writes them ("CTRL+ALT+space", the XDG shortcuts form); the settings' form is
// app/HotkeyText's, which also reads what desktops print back.
#pragma once

#include "platform/IGlobalHotkey.h"

#include <string>

namespace Platform::detail {

// The key as a preferred trigger: modifiers CTRL, ALT, SHIFT, LOGO, then the key's keysym name.
std::string ToPortalTrigger(const Hotkey& key);

} // namespace Platform::detail
