// SPDX-License-Identifier: MIT
#include "app/ListMerge.h"

#include "app/NameOrder.h"
#include "app/ShortcutList.h"
#include "app/detail/EntryTally.h"

#include <algorithm>
#include <iterator>

namespace {

using detail::CEntryTally;

constexpr size_t kBase = 0;
constexpr size_t kOurs = 1;
constexpr size_t kTheirs = 2;

uint32_t MergedCount(int64_t b, int64_t o, int64_t t)
{
    int64_t merged;
    if (o == t || t == b)
        merged = o;
    else if (o == b)
        merged = t;
    else if (o > b && t > b)
        merged = std::max(o, t);
    else if (o < b && t < b)
        merged = std::min(o, t);
    else
        merged = b + (o - b) + (t - b);
    return static_cast<uint32_t>(std::max<int64_t>(merged, 0));
}

// Ours' entries up to the count the tally leaves for their value, then theirs' up to what is still left, each
// taken from the count; the additions go into ours' order after ours' entries of names that sort alike.
template <class Wanted>
std::vector<ShortcutEntry> Collect(CEntryTally& tally, std::span<const ShortcutEntry> ours,
                                   std::span<const ShortcutEntry> theirs, Wanted wanted)
{
    // The counts' first slot, the base's, is spent as what is still to be taken of each value.
    for (const std::span<const ShortcutEntry> side : {ours, theirs})
        for (const ShortcutEntry& entry : side) {
            CEntryTally::Counts& counts = tally.At(entry);
            if (counts[kOurs] != UINT32_MAX) {
                counts[kBase] = wanted(counts);
                counts[kOurs] = UINT32_MAX; // worked out
            }
        }

    std::vector<ShortcutEntry> kept;
    kept.reserve(ours.size());
    for (const ShortcutEntry& entry : ours) {
        uint32_t& left = tally.At(entry)[kBase];
        if (left > 0) {
            --left;
            kept.push_back(entry);
        }
    }
    std::vector<ShortcutEntry> added;
    for (const ShortcutEntry& entry : theirs) {
        uint32_t& left = tally.At(entry)[kBase];
        if (left > 0) {
            --left;
            added.push_back(entry);
        }
    }
    SortShortcuts(kept);
    if (added.empty())
        return kept;
    SortShortcuts(added);
    std::vector<ShortcutEntry> merged;
    merged.reserve(kept.size() + added.size());
    // std::merge takes from the first range first among equals.
    std::merge(std::make_move_iterator(kept.begin()), std::make_move_iterator(kept.end()),
               std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()),
               std::back_inserter(merged),
               [](const ShortcutEntry& a, const ShortcutEntry& b) { return CompareNames(a.Name, b.Name) < 0; });
    return merged;
}

} // namespace

std::vector<ShortcutEntry> MergeLists(std::span<const ShortcutEntry> base, std::span<const ShortcutEntry> ours,
                                      std::span<const ShortcutEntry> theirs)
{
    CEntryTally tally(ours.size() + theirs.size() / 8 + 16);
    tally.Add(base, kBase);
    tally.Add(ours, kOurs);
    tally.Add(theirs, kTheirs);
    return Collect(tally, ours, theirs, [](const CEntryTally::Counts& counts) {
        return MergedCount(counts[kBase], counts[kOurs], counts[kTheirs]);
    });
}

std::vector<ShortcutEntry> MergeAdditions(std::span<const ShortcutEntry> ours, std::span<const ShortcutEntry> theirs)
{
    CEntryTally tally(ours.size() + theirs.size() / 8 + 16);
    tally.Add(ours, kOurs);
    tally.Add(theirs, kTheirs);
    return Collect(tally, ours, theirs,
                   [](const CEntryTally::Counts& counts) { return std::max(counts[kOurs], counts[kTheirs]); });
}

std::vector<ShortcutEntry> MissingEntries(std::span<const ShortcutEntry> version,
                                          std::span<const ShortcutEntry> current)
{
    CEntryTally tally(version.size() + current.size());
    tally.Add(current, kOurs);
    tally.Add(version, kTheirs);
    std::vector<ShortcutEntry> missing;
    for (const ShortcutEntry& entry : version) {
        uint32_t& held = tally.At(entry)[kOurs];
        if (held > 0)
            --held;
        else
            missing.push_back(entry);
    }
    return missing;
}

size_t SharedEntryCount(std::span<const ShortcutEntry> a, std::span<const ShortcutEntry> b)
{
    return a.size() - MissingEntries(a, b).size();
}

bool SameEntries(std::span<const ShortcutEntry> a, std::span<const ShortcutEntry> b)
{
    return a.size() == b.size() && MissingEntries(a, b).empty();
}
