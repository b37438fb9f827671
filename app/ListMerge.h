// SPDX-License-Identifier: MIT
// Merging versions of one shortcut list written by different copies of the program. A list is a multiset of
// entries, each taken as a whole value of its four texts (duplicates allowed); changing an entry is removing the
// old value and adding the new one. Every result is in the list's order (SortShortcuts), and among entries whose
// names sort alike, ours come first.
#pragma once

#include "app/ShortcutEntry.h"

#include <cstddef>
#include <span>
#include <vector>

// What a merge did, for callers that act on it without comparing the lists again.
struct MergeSummary {
    bool oursLost = false;    // the result lacks an entry that ours held
    bool sameAsOurs = true;   // the result holds what ours held, as often
    bool sameAsTheirs = true; // the result holds what theirs held, as often
};

// The three-way merge of `ours` and `theirs`, both made from `base`: for each value, held b times in the base, o in
// ours and t in theirs, the result holds it o times when o = t or t = b, t times when o = b, the larger when both
// grew, the smaller when both shrank, else b + (o - b) + (t - b) times. So what either side added is kept, what one
// side removed and the other left alone goes, and the same change on both sides counts once.
std::vector<ShortcutEntry> MergeLists(std::span<const ShortcutEntry> base, std::span<const ShortcutEntry> ours,
                                      std::span<const ShortcutEntry> theirs, MergeSummary* summary = nullptr);

// The merge when no base is known: ours, with each value that theirs holds more often than ours added as often
// as it is missing. Nothing is removed.
std::vector<ShortcutEntry> MergeAdditions(std::span<const ShortcutEntry> ours, std::span<const ShortcutEntry> theirs,
                                          MergeSummary* summary = nullptr);

// The entries of `version` that `current` lacks, counting duplicates, in `version`'s order.
std::vector<ShortcutEntry> MissingEntries(std::span<const ShortcutEntry> version,
                                          std::span<const ShortcutEntry> current);

// How many entries the two lists share, counting duplicates.
size_t SharedEntryCount(std::span<const ShortcutEntry> a, std::span<const ShortcutEntry> b);

// True when both hold the same entries as often, in any order.
bool SameEntries(std::span<const ShortcutEntry> a, std::span<const ShortcutEntry> b);
