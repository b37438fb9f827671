// SPDX-License-Identifier: MIT
// How far two lists agree entry by entry from their front, and then from their back. A list changed here once
// differs from the version saved before in one place: a save copies the rest of that version's lines, and the
// base it keeps is renewed in that place alone.
#pragma once

#include "app/ShortcutEntry.h"

#include <cstddef>
#include <span>

namespace detail {

struct AlikeEnds {
    size_t front = 0; // the first `front` entries of both are alike
    size_t back = 0;  // and so are the last `back`; front + back is at most the shorter list's length
};

AlikeEnds FindAlikeEnds(std::span<const ShortcutEntry> a, std::span<const ShortcutEntry> b);

} // namespace detail
