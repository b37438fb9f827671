// SPDX-License-Identifier: MIT
// The shortcut list's order, shared by the main dialog and the command line: entries sorted by name, and a list
// file's entries as the window takes them.
#pragma once

#include "app/ShortcutEntry.h"
#include "config/ListFile.h"

#include <string>
#include <vector>

// Sorts by name (NameOrder); entries whose names sort alike keep their order, and a list in order already stays as
// it is.
void SortShortcuts(std::vector<ShortcutEntry>& entries);

// The entries read from a list file in the window's order, their texts taken over from `read`. Each entry goes to
// the front as it is read, so the file's order is reversed before the sort; a file in sorted order, as the program
// writes them, is taken as it stands, so that names that sort alike keep the file's order.
std::vector<ShortcutEntry> ShortcutsOfListFile(std::vector<Config::ListFileEntry>&& read);

// The entries of a list file's bytes in the window's order; the parse's status, and no entries, when it refuses
// them.
Config::ListFileStatus ParseShortcuts(const std::string& bytes, std::vector<ShortcutEntry>& entries);
