// SPDX-License-Identifier: MIT
// Catalogs written as msgfmt writes them, for the tests of reading them.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace TestCatalog {

using Entries = std::vector<std::pair<std::string, std::string>>;

inline void PutWord(std::string& bytes, size_t at, uint32_t word, bool bigEndian)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<size_t>(i)] = static_cast<char>(word >> (bigEndian ? 24 - 8 * i : 8 * i));
}

// A catalog laid out as msgfmt lays it out: the header, the two tables, then the strings, each with its NUL; the
// entries in the order given (msgfmt sorts them).
inline std::string Compiled(const Entries& entries, bool bigEndian = false)
{
    const size_t count = entries.size();
    const size_t idTable = 28;
    const size_t textTable = idTable + 8 * count;
    std::string bytes(textTable + 8 * count, '\0');
    PutWord(bytes, 0, 0x950412de, bigEndian);
    PutWord(bytes, 8, static_cast<uint32_t>(count), bigEndian);
    PutWord(bytes, 12, static_cast<uint32_t>(idTable), bigEndian);
    PutWord(bytes, 16, static_cast<uint32_t>(textTable), bigEndian);
    PutWord(bytes, 24, static_cast<uint32_t>(bytes.size()), bigEndian);
    for (size_t i = 0; i < count; ++i) {
        for (const bool id : {true, false}) {
            const std::string& text = id ? entries[i].first : entries[i].second;
            const size_t entry = (id ? idTable : textTable) + 8 * i;
            PutWord(bytes, entry, static_cast<uint32_t>(text.size()), bigEndian);
            PutWord(bytes, entry + 4, static_cast<uint32_t>(bytes.size()), bigEndian);
            bytes.append(text).push_back('\0');
        }
    }
    return bytes;
}

} // namespace TestCatalog
