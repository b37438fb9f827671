// SPDX-License-Identifier: MIT
// One language's catalog of texts, as msgfmt compiles it (a GNU .mo file): each message id and its translation.
// Every offset and length is checked when it is read, so a damaged or hostile file is refused, never followed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CCatalog {
public:
    // The largest catalog read: far above what the program's texts need.
    static constexpr size_t kMaxBytes = 4u << 20;

    // Reads `bytes`; false, and the catalog stays empty, when they are not a whole catalog. An entry whose
    // translation is empty, not UTF-8, or uses other placeholders than its message id is left out: its source text
    // shows instead.
    [[nodiscard]] bool Load(std::string bytes);

    // The translation of `id`; none when the catalog has none.
    std::optional<std::string_view> Find(std::string_view id) const;
    // The entries kept, the header not counted.
    size_t Size() const { return m_entries.size(); }

private:
    struct Entry {
        uint32_t idOffset, idLength;
        uint32_t textOffset, textLength;
    };
    std::string_view IdOf(const Entry& entry) const { return {m_bytes.data() + entry.idOffset, entry.idLength}; }

    std::string m_bytes;
    std::vector<Entry> m_entries; // sorted by id
};
