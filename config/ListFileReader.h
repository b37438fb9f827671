// SPDX-License-Identifier: MIT
// Reads a shortcut list file's bytes: the entries of its ShortCutList root, as UTF-8 texts. Files in CP949 under
// any declaration but UTF-8, and UTF-8 files, are read; a file that cannot be read faithfully is refused whole.
#pragma once

#include "config/ListFile.h"

#include <cstddef>
#include <string>
#include <vector>

namespace Config {

inline constexpr size_t kMaxListFileSize = 64u << 20;
inline constexpr size_t kMaxValueSize = 259;

// Done with the file's entries in the file's order, or why the bytes are refused (Unreadable when empty or too
// large, NotXml, BadValue, NoRoot); `entries` is empty then.
ListFileStatus ParseListFile(const std::string& bytes, std::vector<ListFileEntry>& entries);

} // namespace Config
