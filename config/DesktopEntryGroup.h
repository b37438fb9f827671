// SPDX-License-Identifier: MIT
// The [Desktop Entry] group of a freedesktop.org desktop entry, key by key as the file writes it: what reads an
// entry dropped on the window and what checks the program's own entry in the autostart folder both start here.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace Config {

// Each key of the group and its value as written (escapes kept), both without the blanks around them.
using DesktopEntryKeys = std::map<std::string, std::string, std::less<>>;

// Reads the keys of the first [Desktop Entry] group of `text` into `keys`; false when the text has no such group.
// Comments and lines without '=' are passed over; of a key written twice, the first value counts.
bool ReadDesktopEntryGroup(std::string_view text, DesktopEntryKeys& keys);

} // namespace Config
