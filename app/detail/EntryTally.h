// SPDX-License-Identifier: MIT
// A count of entries by their four values in up to three lists at once, hashed, so that comparing lists of many
// thousand entries takes time in proportion to their length.
#pragma once

#include "app/ShortcutEntry.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <unordered_map>

namespace detail {

class CEntryTally {
public:
    static constexpr size_t kLists = 3;
    using Counts = std::array<uint32_t, kLists>;

    explicit CEntryTally(size_t expected);

    // Counts each of `entries` for list `list` (0 to kLists - 1). The entries must outlive the tally.
    void Add(std::span<const ShortcutEntry> entries, size_t list);
    // The counts of the value of `entry`, which must have been added.
    Counts& At(const ShortcutEntry& entry);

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

    static Key KeyOf(const ShortcutEntry& entry);

    std::unordered_map<Key, Counts, KeyHash, KeyEqual> m_counts;
};

} // namespace detail
