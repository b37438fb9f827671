// SPDX-License-Identifier: MIT
// The characters of a name as the name order compares them, one at a time: for CompareNames and for the sort that
// keys names by their first characters.
#pragma once

#include "app/NameOrder.h"

#include <cstddef>
#include <string_view>

namespace detail {

// A byte that starts no valid UTF-8 character counts by itself, above every code point, so any text
// still has one fixed order.
inline constexpr char32_t kInvalidBase = 0x110000;

// Decodes the character at `pos` and moves past it. A character cut off by the end of the text counts
// as the end, as a lead byte before the terminating zero did in the program's old code page.
inline bool NextCharacter(std::string_view text, std::size_t& pos, char32_t& value)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    if (lead < 0x80) {
        value = (lead >= 'A' && lead <= 'Z') ? lead + ('a' - 'A') : lead;
        ++pos;
        return true;
    }
    std::size_t length = 0;
    char32_t c = 0;
    char32_t minimum = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, c = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, c = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, c = lead & 0x07, minimum = 0x10000;
    }
    if (length == 0) {
        value = kInvalidBase + lead;
        ++pos;
        return true;
    }
    if (pos + length > text.size())
        return false;
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char next = byte(pos + i);
        if ((next & 0xC0) != 0x80) {
            value = kInvalidBase + lead;
            ++pos;
            return true;
        }
        c = (c << 6) | (next & 0x3F);
    }
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        value = kInvalidBase + lead;
        ++pos;
        return true;
    }
    value = FoldCase(c);
    pos += length;
    return true;
}

} // namespace detail
