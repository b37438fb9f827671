// SPDX-License-Identifier: MIT
// The order of shortcut names: ASCII letters without case, every other character by its code point after
// simple case folding, so "apple" = "Apple", "_tools" < "Zip" and ASCII names come before Korean ones.
#pragma once

#include <cstddef>
#include <string_view>

// Negative, zero or positive as `a` sorts before, with or after `b`.
int CompareNames(std::string_view a, std::string_view b);

// The simple case folding of one code point.
char32_t FoldCase(char32_t c);

// A byte that starts no valid UTF-8 character counts by itself, above every code point, so any text still has one
// fixed order.
inline constexpr char32_t kInvalidByteBase = 0x110000;

// Decodes the character of UTF-8 `text` at `pos`, unfolded, and moves past it: an invalid byte gives
// kInvalidByteBase plus its value. False when a character is cut off by the end of the text, which counts as the
// end, as a lead byte before the terminating zero did in the program's old code page.
inline bool NextCodePoint(std::string_view text, std::size_t& pos, char32_t& value)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    if (lead < 0x80) {
        value = lead;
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
        value = kInvalidByteBase + lead;
        ++pos;
        return true;
    }
    if (pos + length > text.size())
        return false;
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char next = byte(pos + i);
        if ((next & 0xC0) != 0x80) {
            value = kInvalidByteBase + lead;
            ++pos;
            return true;
        }
        c = (c << 6) | (next & 0x3F);
    }
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        value = kInvalidByteBase + lead;
        ++pos;
        return true;
    }
    value = c;
    pos += length;
    return true;
}
