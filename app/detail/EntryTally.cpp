// SPDX-License-Identifier: MIT
#include "app/detail/EntryTally.h"

#include "vorn/ContentHash.h"

#include <string_view>

namespace detail {

CEntryTally::CEntryTally(size_t expected)
{
    m_counts.reserve(expected);
}

bool CEntryTally::KeyEqual::operator()(const Key& a, const Key& b) const
{
    const ShortcutEntry& x = *a.entry;
    const ShortcutEntry& y = *b.entry;
    return a.hash == b.hash && x.Name == y.Name && x.Path == y.Path && x.Parameter == y.Parameter &&
           x.Folder == y.Folder;
}

CEntryTally::Key CEntryTally::KeyOf(const ShortcutEntry& entry)
{
    // Each value's hash mixed in turn, so that moving text from one field to the next gives another key.
    uint64_t hash = 0;
    for (const std::string_view value : {std::string_view(entry.Name), std::string_view(entry.Path),
                                         std::string_view(entry.Parameter), std::string_view(entry.Folder)})
        hash = (hash ^ Vorn::ContentHash(value)) * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull;
    return {&entry, static_cast<size_t>(hash ^ (hash >> 32))};
}

void CEntryTally::Add(std::span<const ShortcutEntry> entries, size_t list)
{
    for (const ShortcutEntry& entry : entries)
        ++m_counts.try_emplace(KeyOf(entry), Counts{}).first->second[list];
}

CEntryTally::Counts& CEntryTally::At(const ShortcutEntry& entry)
{
    return m_counts.find(KeyOf(entry))->second;
}

} // namespace detail
