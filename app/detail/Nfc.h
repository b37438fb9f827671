// SPDX-License-Identifier: MIT
// Canonical composition (NFC) of UTF-8 text into code points, for comparing texts that look alike.
#pragma once

#include <string>
#include <string_view>

namespace Detail {

// Appends the code points of UTF-8 `text` in NFC, unfolded; bytes that are not UTF-8 stay as NextCodePoint gives
// them. Decoding stops at a character cut off by the end of the text.
void AppendNfc(std::string_view text, std::u32string& out);

// False when UTF-8 `text` is in NFC already for want of anything that composes or decomposes: plain text, Hangul
// syllables. True does not mean it changes.
bool MayChangeInNfc(std::string_view text);

// Appends the UTF-8 of `text`; a value above the last code point (an invalid byte) is written back as that byte.
void AppendUtf8(std::u32string_view text, std::string& out);

} // namespace Detail
