// SPDX-License-Identifier: MIT
#include "app/detail/EntryTally.h"

#include <functional>
#include <string_view>

namespace detail {

CEntryTally::CEntryTally(size_t expected)
{
    m_counts.reserve(expected);
}

bool CEntryTally::KeyEqual::operator()(const Key& a, const Key& b) const
{
    return a.hash == b.hash && *a.entry == *b.entry;
}

size_t CEntryTally::HashOf(const ShortcutEntry& entry)
{
    // Each value's hash mixed in turn, so that moving text from one field to the next gives another key. The
    // library's string hash reads whole words; a byte-at-a-time hash costs most of a merge.
    const std::hash<std::string_view> hashOf;
    uint64_t hash = 0;
    for (const std::string_view value : {std::string_view(entry.Name), std::string_view(entry.Path),
                                         std::string_view(entry.Parameter), std::string_view(entry.Folder)})
        hash = (hash ^ hashOf(value)) * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull;
    return static_cast<size_t>(hash ^ (hash >> 32));
}

void CEntryTally::Add(std::span<const ShortcutEntry> entries, size_t list)
{
    std::vector<Counts*>& slots = m_slots[list];
    slots.reserve(slots.size() + entries.size());
    // The map's nodes stay where they are as it grows, so the slots stay valid.
    for (const ShortcutEntry& entry : entries) {
        Counts& counts = m_counts.try_emplace(Key{&entry, HashOf(entry)}, Counts{}).first->second;
        ++counts[list];
        slots.push_back(&counts);
    }
}

CEntryTally::Counts& CEntryTally::At(size_t list, size_t position)
{
    return *m_slots[list][position];
}

} // namespace detail
