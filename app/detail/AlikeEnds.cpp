// SPDX-License-Identifier: MIT
#include "app/detail/AlikeEnds.h"

#include <algorithm>

namespace detail {

AlikeEnds FindAlikeEnds(std::span<const ShortcutEntry> a, std::span<const ShortcutEntry> b)
{
    const size_t shorter = std::min(a.size(), b.size());
    AlikeEnds ends;
    ends.front = static_cast<size_t>(std::mismatch(a.begin(), a.begin() + shorter, b.begin()).first - a.begin());
    const size_t rest = shorter - ends.front;
    ends.back = static_cast<size_t>(std::mismatch(a.rbegin(), a.rbegin() + rest, b.rbegin()).first - a.rbegin());
    return ends;
}

} // namespace detail
