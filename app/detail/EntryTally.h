// SPDX-License-Identifier: MIT
// A count of entries by their four values in up to three lists at once, hashed, so that comparing lists of many
// thousand entries takes time in proportion to their length. Each entry is hashed once.
#pragma once

#include "app/ShortcutEntry.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

namespace detail {

class CEntryTally {
public:
    static constexpr size_t kLists = 3;
    using Counts = std::array<uint32_t, kLists>;

    explicit CEntryTally(size_t expected);

    // Counts each of `entries` for list `list` (0 to kLists - 1). The entries must outlive the tally.
    void Add(std::span<const ShortcutEntry> entries, size_t list);
    // The counts of the value of the entry at `position` of what was added as list `list`.
    Counts& At(size_t list, size_t position);

    // Calls `visit(counts)` once for each value.
    template <class Visit> void ForEachValue(Visit visit)
    {
        for (auto& [key, counts] : m_counts)
            visit(counts);
    }

private:
    struct Key {
        const ShortcutEntry* entry;
        size_t hash;
    };
    struct KeyHash {
        size_t operator()(const Key& key) const { return key.hash; }
    };
    struct KeyEqual {
        bool operator()(const Key& a, const Key& b) const;
    };

    static size_t HashOf(const ShortcutEntry& entry);

    std::unordered_map<Key, Counts, KeyHash, KeyEqual> m_counts;
    // Where each added entry's counts are, by list and position.
    std::array<std::vector<Counts*>, kLists> m_slots;
};

} // namespace detail
