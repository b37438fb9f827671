// SPDX-License-Identifier: MIT
// Reads a shortcut list file: the entries of its ShortCutList root, as UTF-8 texts. Files in CP949 under any
// declaration but UTF-8, and UTF-8 files, are read; a file that cannot be read faithfully is refused whole.
#pragma once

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
    Unreadable, // missing, unreadable, empty, too large or too deep, not XML, a bad character or an overlong value
    NoRoot,     // XML without a top-level ShortCutList
};

inline constexpr size_t kMaxListFileSize = 64u << 20;
inline constexpr size_t kMaxValueSize = 259;

ListFileStatus ReadListFile(const std::string& path, std::vector<ListFileEntry>& entries);
// The same, on the file's bytes.
ListFileStatus ParseListFile(const std::string& bytes, std::vector<ListFileEntry>& entries);

} // namespace Config
