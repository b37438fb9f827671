// SPDX-License-Identifier: MIT
#include "app/ShortcutList.h"

#include "app/NameOrder.h"
#include "app/detail/NameSort.h"
#include "config/ListFileReader.h"

#include <algorithm>
#include <utility>

namespace {

template <class Entry> bool InNameOrder(const std::vector<Entry>& entries)
{
    return std::is_sorted(entries.begin(), entries.end(),
                          [](const Entry& a, const Entry& b) { return CompareNames(a.Name, b.Name) < 0; });
}

// The positions of the entries in name order.
std::vector<size_t> PositionsInNameOrder(const std::vector<ShortcutEntry>& entries)
{
    std::vector<std::string_view> names;
    names.reserve(entries.size());
    for (const ShortcutEntry& entry : entries)
        names.emplace_back(entry.Name);
    return detail::NameOrderPositions(names);
}

// Moves the entry at order[i] to position i, each entry once: each cycle of the permutation is followed once, and
// a position done is marked by pointing it at itself.
void Permute(std::vector<ShortcutEntry>& entries, std::vector<size_t> order)
{
    for (size_t start = 0; start < order.size(); ++start) {
        if (order[start] == start)
            continue;
        ShortcutEntry held = std::move(entries[start]);
        size_t to = start;
        while (order[to] != start) {
            const size_t from = order[to];
            entries[to] = std::move(entries[from]);
            order[to] = to;
            to = from;
        }
        entries[to] = std::move(held);
        order[to] = to;
    }
}

} // namespace

void SortShortcuts(std::vector<ShortcutEntry>& entries)
{
    if (!InNameOrder(entries))
        Permute(entries, PositionsInNameOrder(entries));
}

std::vector<ShortcutEntry> ShortcutsOfListFile(std::vector<Config::ListFileEntry>&& read)
{
    const bool fileSorted = InNameOrder(read);
    std::vector<ShortcutEntry> entries;
    entries.reserve(read.size());
    const auto take = [&entries](Config::ListFileEntry& entry) {
        entries.emplace_back(std::move(entry.Name), std::move(entry.Parameter), std::move(entry.Path),
                             std::move(entry.Folder));
    };
    if (fileSorted)
        std::for_each(read.begin(), read.end(), take);
    else
        std::for_each(read.rbegin(), read.rend(), take);
    read = {};
    if (!fileSorted)
        SortShortcuts(entries);
    return entries;
}

Config::ListFileStatus ParseShortcuts(const std::string& bytes, std::vector<ShortcutEntry>& entries)
{
    std::vector<Config::ListFileEntry> read;
    const Config::ListFileStatus status = Config::ParseListFile(bytes, read);
    entries =
        status == Config::ListFileStatus::Done ? ShortcutsOfListFile(std::move(read)) : std::vector<ShortcutEntry>();
    return status;
}
