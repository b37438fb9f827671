// SPDX-License-Identifier: MIT
// Reads a shortcut list file's bytes: the entries of its ShortCutList root, as UTF-8 texts. Files in CP949 under
// any declaration but UTF-8, and UTF-8 files, are read; a file that cannot be read faithfully is refused whole.
#pragma once

#include "config/ListFile.h"
#include "vorn/XmlLimits.h"

#include <cstddef>
#include <string>
#include <vector>

namespace Config {

// The bounds of a list file, so that no file can make a load take more than a few hundred megabytes: its size,
// its entries, and what the parser may build from a file that is not in the program's own layout (the root and the
// entries with their four attributes, and room to spare for other markup).
inline constexpr size_t kMaxListFileSize = 32u << 20;
inline constexpr size_t kMaxListEntries = 150000;
inline constexpr Vorn::XmlLimits kListFileXmlLimits{
    .depth = 256,
    .elements = kMaxListEntries + 1,
    .nodes = 8 * kMaxListEntries,
    .attributes = 64,
};
// The longest value an entry's field holds, counted in the bytes of the file's code page (Cp949FieldSize), as the
// Windows program's 260-byte fields hold them.
inline constexpr size_t kMaxValueSize = 259;
// The longest UTF-8 form of such a value: a two-byte CP949 character is at most three bytes of UTF-8, one byte is
// ASCII, and a numeric reference is never shorter than its character's UTF-8.
inline constexpr size_t kMaxValueUtf8Size = (kMaxValueSize * 3 + 1) / 2;

// Done with the file's entries in the file's order, or why the bytes are refused (Unreadable when empty or too
// large, NotXml, BadValue, NoRoot); `entries` is empty then.
ListFileStatus ParseListFile(const std::string& bytes, std::vector<ListFileEntry>& entries);

} // namespace Config
