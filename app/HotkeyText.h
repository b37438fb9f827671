// SPDX-License-Identifier: MIT
// Key combinations as the settings file writes them ("Ctrl+Alt+Space") and as the key ports take them.
#pragma once

#include "platform/IGlobalHotkey.h"

#include <optional>
#include <string>
#include <string_view>

// The key a text names: modifiers (Ctrl or Control, Alt, Shift, Super, Meta or Win, in any case and order) joined
// by '+' to one key, with spaces allowed around each part. The key comes out in its canonical name, which every
// key port knows: an upper-case letter "A".."Z", a digit "0".."9", "F1".."F24", or one of "Space", "Tab",
// "Return" (also written Enter), "Escape" (Esc), "Backspace", "Insert" (Ins), "Delete" (Del), "Home", "End",
// "PageUp" (PgUp), "PageDown" (PgDn), "Up", "Down", "Left", "Right", "Pause", "Print". None for a text that names
// no key, names a modifier twice or a key without a modifier that would take it from typing (Shift alone counts as
// none); function keys may stand alone.
std::optional<Platform::Hotkey> ParseHotkey(std::string_view text);

// The key's text in the settings' own spelling: "Ctrl+Alt+Shift+Super+Key", modifiers in that order.
std::string FormatHotkey(const Platform::Hotkey& key);
