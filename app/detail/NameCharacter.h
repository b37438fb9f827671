// SPDX-License-Identifier: MIT
// The characters of a name as the name order compares them, one at a time: for CompareNames and for the sort that
// keys names by their first characters.
#pragma once

#include "app/NameOrder.h"

#include <cstddef>
#include <string_view>

namespace detail {

// Decodes the character at `pos`, folded as the name order folds it, and moves past it (see NextCodePoint).
inline bool NextCharacter(std::string_view text, std::size_t& pos, char32_t& value)
{
    if (!NextCodePoint(text, pos, value))
        return false;
    if (value < 0x80) {
        if (value >= 'A' && value <= 'Z')
            value += 'a' - 'A';
    } else if (value < kInvalidByteBase) {
        value = FoldCase(value);
    }
    return true;
}

} // namespace detail
