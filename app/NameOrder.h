// SPDX-License-Identifier: MIT
// The order of shortcut names: ASCII letters without case, every other character by its code point after
// simple case folding, so "apple" = "Apple", "_tools" < "Zip" and ASCII names come before Korean ones.
#pragma once

#include <string_view>

// Negative, zero or positive as `a` sorts before, with or after `b`.
int CompareNames(std::string_view a, std::string_view b);

// The simple case folding of one code point.
char32_t FoldCase(char32_t c);
