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

// Ours' entries up to the count that `wanted` gives their value, then theirs' up to what is still left; the
// additions go into ours' order after ours' entries of names that sort alike.
template <class Wanted>
std::vector<ShortcutEntry> Collect(CEntryTally& tally, std::span<const ShortcutEntry> ours,
                                   std::span<const ShortcutEntry> theirs, Wanted wanted, MergeSummary* summary)
{
    MergeSummary seen;
    // The base's count, read by `wanted`, is then spent as what is still to be taken of each value.
    tally.ForEachValue([&](CEntryTally::Counts& counts) {
        const uint32_t merged = wanted(counts);
        seen.oursLost = seen.oursLost || merged < counts[kOurs];
        seen.sameAsOurs = seen.sameAsOurs && merged == counts[kOurs];
        seen.sameAsTheirs = seen.sameAsTheirs && merged == counts[kTheirs];
        counts[kBase] = merged;
    });
    if (summary)
        *summary = seen;

    std::vector<ShortcutEntry> kept;
    kept.reserve(ours.size());
    for (size_t i = 0; i < ours.size(); ++i) {
        uint32_t& left = tally.At(kOurs, i)[kBase];
        if (left > 0) {
            --left;
            kept.push_back(ours[i]);
        }
    }
    std::vector<ShortcutEntry> added;
    for (size_t i = 0; i < theirs.size(); ++i) {
        uint32_t& left = tally.At(kTheirs, i)[kBase];
        if (left > 0) {
            --left;
            added.push_back(theirs[i]);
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
               std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()), std::back_inserter(merged),
               [](const ShortcutEntry& a, const ShortcutEntry& b) { return CompareNames(a.Name, b.Name) < 0; });
    return merged;
}

} // namespace

std::vector<ShortcutEntry> MergeLists(std::span<const ShortcutEntry> base, std::span<const ShortcutEntry> ours,
                                      std::span<const ShortcutEntry> theirs, MergeSummary* summary)
{
    CEntryTally tally(ours.size() + theirs.size() / 8 + 16);
    tally.Add(base, kBase);
    tally.Add(ours, kOurs);
    tally.Add(theirs, kTheirs);
    return Collect(
        tally, ours, theirs,
        [](const CEntryTally::Counts& counts) { return MergedCount(counts[kBase], counts[kOurs], counts[kTheirs]); },
        summary);
}

std::vector<ShortcutEntry> MergeAdditions(std::span<const ShortcutEntry> ours, std::span<const ShortcutEntry> theirs,
                                          MergeSummary* summary)
{
    CEntryTally tally(ours.size() + theirs.size() / 8 + 16);
    tally.Add(ours, kOurs);
    tally.Add(theirs, kTheirs);
    return Collect(
        tally, ours, theirs, [](const CEntryTally::Counts& counts) { return std::max(counts[kOurs], counts[kTheirs]); },
        summary);
}

std::vector<ShortcutEntry> MissingEntries(std::span<const ShortcutEntry> version,
                                          std::span<const ShortcutEntry> current)
{
    CEntryTally tally(version.size() + current.size());
    tally.Add(current, kOurs);
    tally.Add(version, kTheirs);
    std::vector<ShortcutEntry> missing;
    for (size_t i = 0; i < version.size(); ++i) {
        uint32_t& held = tally.At(kTheirs, i)[kOurs];
        if (held > 0)
            --held;
        else
            missing.push_back(version[i]);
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
