// SPDX-License-Identifier: MIT
// Asks the processor early for the texts of an entry that a save writes soon.
#pragma once

#include "config/ListFile.h"

#include <cstddef>

namespace Config::detail {

// How many entries ahead of the one being written the texts are asked for.
inline constexpr size_t kFetchAhead = 8;

// Called before the entry at `position` is written. The dialog's entries hold their texts apart, in the entries or on
// the heap, and a long list is far larger than the caches: the texts kFetchAhead entries on are asked for early,
// their first two cache lines each, as most texts start in one line and end in the next.
inline void FetchAhead(const ListEntries& entries, size_t position)
{
#if defined(__GNUC__)
    if (position + kFetchAhead >= entries.Count())
        return;
    const ListEntryTexts ahead = entries.At(position + kFetchAhead);
    for (const char* text : {ahead.Path, ahead.Folder, ahead.Name, ahead.Parameter}) {
        __builtin_prefetch(text);
        __builtin_prefetch(text + 64);
    }
#else
    (void)entries;
    (void)position;
#endif
}

} // namespace Config::detail
