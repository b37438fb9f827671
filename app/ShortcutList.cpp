// SPDX-License-Identifier: MIT
#include "app/ShortcutList.h"

#include "app/NameOrder.h"

#include <algorithm>
#include <numeric>

namespace {

bool NameBefore(const ShortcutEntry& a, const ShortcutEntry& b)
{
    return CompareNames(a.Name, b.Name) < 0;
}

} // namespace

void SortShortcuts(std::vector<ShortcutEntry>& entries)
{
    if (std::is_sorted(entries.begin(), entries.end(), NameBefore))
        return;
    // Entries are a kilobyte each: sort their positions, then move each entry once.
    std::vector<size_t> order(entries.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return NameBefore(entries[a], entries[b]); });
    std::vector<ShortcutEntry> sorted;
    sorted.reserve(entries.size());
    for (size_t position : order)
        sorted.push_back(entries[position]);
    entries = std::move(sorted);
}

std::vector<ShortcutEntry> ShortcutsOfListFile(const std::vector<Config::ListFileEntry>& read)
{
    const bool fileSorted =
        std::is_sorted(read.begin(), read.end(), [](const Config::ListFileEntry& a, const Config::ListFileEntry& b) {
            return CompareNames(a.Name, b.Name) < 0;
        });
    std::vector<ShortcutEntry> entries;
    entries.reserve(read.size());
    const auto add = [&entries](const Config::ListFileEntry& entry) {
        entries.emplace_back(entry.Name, entry.Parameter, entry.Path, entry.Folder);
    };
    if (fileSorted)
        std::for_each(read.begin(), read.end(), add);
    else
        std::for_each(read.rbegin(), read.rend(), add);
    SortShortcuts(entries);
    return entries;
}
