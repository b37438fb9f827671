// SPDX-License-Identifier: MIT
// Reads a shortcut list file: the entries of its ShortCutList root, as UTF-8 texts. Files in CP949 under any
// declaration but UTF-8, and UTF-8 files, are read; a file that cannot be read faithfully is refused whole.
#pragma once

#include "vorn/XmlLimits.h"

#include <cstddef>
#include <string>
#include <vector>

namespace Config {

struct ListFileEntry {
    std::string Path;
    std::string Folder;
    std::string Name;
    std::string Parameter;
};

enum class ListFileStatus {
    Loaded,     // entries holds the file's entries, in the file's order
    Unreadable, // missing, unreadable, empty, too large, too deep or with too many entries, not XML, a bad
                // character or an overlong value
    NoRoot,     // XML without a top-level ShortCutList
};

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
inline constexpr size_t kMaxValueSize = 259;

ListFileStatus ReadListFile(const std::string& path, std::vector<ListFileEntry>& entries);
// The same, on the file's bytes.
ListFileStatus ParseListFile(const std::string& bytes, std::vector<ListFileEntry>& entries);

} // namespace Config
