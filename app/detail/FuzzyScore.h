// SPDX-License-Identifier: MIT
// The score of a text whose characters hold a pattern's in order, as fzf's second algorithm scores it: each matched
// character counts, more at the start of a word and in a run of consecutive ones, and gaps cost.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Detail {

// What a character is for word starts and bonuses.
enum class CharKind : uint8_t { White, NonWord, Delimiter, Lower, Upper, Letter, Number };

CharKind KindOf(char32_t original);

// The bonus of each character of `original` by its kind and its neighbour's, into `bonus`.
void ComputeBonuses(std::u32string_view original, std::vector<int16_t>& bonus);

// True where a word begins: at the start, after a space, '-', '_', '.' or '/', where a lower-case letter is
// followed by an upper-case one and where letters and digits meet.
bool IsWordStart(std::u32string_view original, size_t position);

// The score of `pattern` in `text` (both folded alike) with `bonus` per character of the text; -1 when the text
// does not hold the pattern's characters in order. Long texts and patterns are scored on one greedy alignment
// instead of the best one, to bound the work.
int FuzzyScore(std::u32string_view text, const std::vector<int16_t>& bonus, std::u32string_view pattern,
               std::vector<int32_t>& scratch);

} // namespace Detail
