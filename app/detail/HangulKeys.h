// SPDX-License-Identifier: MIT
// Korean text as the keys of the two-set (dubeolsik) keyboard type it, and the initial consonants of syllables.
#pragma once

#include <cstddef>
#include <string>

namespace Detail {

// A Hangul syllable (가 to 힣) or a compatibility jamo (ㄱ to ㅣ).
bool IsHangul(char32_t c);
// The most keys one character takes (ㅙ and ㄳ take two each).
inline constexpr size_t kMaxKeysPerCharacter = 6;
// Writes the keys of `c` (see AppendKeys) to `keys` and gives their number.
size_t KeysOf(char32_t c, char32_t (&keys)[kMaxKeysPerCharacter]);
// Appends the keys that type `c`, in lower case: 크 gives "zm", 닭 "ekfr", ㅘ "hk". Any other character is appended as
// it is.
void AppendKeys(char32_t c, std::u32string& out);
// The compatibility jamo of a syllable's initial consonant (크 gives ㅋ); 0 for anything else.
char32_t InitialConsonant(char32_t c);
// A compatibility jamo that can begin a syllable (ㄱ, ㄲ, ㄴ, ...; not ㄳ).
bool IsInitialConsonantJamo(char32_t c);

} // namespace Detail
