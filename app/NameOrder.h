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
bool NextCodePoint(std::string_view text, std::size_t& pos, char32_t& value);
