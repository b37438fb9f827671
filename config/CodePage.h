// SPDX-License-Identifier: MIT
// The list file's code page on disk (CP949, declared as euc-kr) and UTF-8 inside the program.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace Config {

// The most bytes that one byte of UTF-8 text becomes in CP949: a byte that is no character is written as
// "&#xFFFD;".
inline constexpr size_t kCp949Growth = 8;

// CP949 bytes for UTF-8 text that is markup or escaped attribute text: a character that CP949 cannot hold is
// written as a numeric character reference, so nothing is lost; a byte that is no character as "&#xFFFD;".
std::string Utf8ToCp949(std::string_view text);
// The same, written at `out`, which has room for kCp949Growth bytes for each byte of `text`; the end of what was
// written.
char* WriteCp949(char* out, std::string_view text);
// The same for the characters beyond ASCII at the front of `text`, up to its next ASCII byte, for a writer that
// treats ASCII itself: they are taken off `text`, which must start with one.
char* WriteNonAsciiCp949(char* out, std::string_view& text);
// The bytes UTF-8 `text` takes in an entry field of the Windows program, which holds the list file's values in
// CP949: the size of WriteCp949's form of it. A character CP949 lacks counts as the numeric reference the file
// holds for it ("&#x1F600;", 9 bytes), a byte that is no character as "&#xFFFD;". & < and " count one byte each:
// the file writes them as entities, but the field holds the character.
size_t Cp949FieldSize(std::string_view text);
// UTF-8 for CP949 bytes; none when they are not valid CP949.
std::optional<std::string> Cp949ToUtf8(std::string_view bytes);
// The same, appended to `out`; false when the bytes are not valid CP949, with `out` holding part of them then.
bool AppendCp949AsUtf8(std::string& out, std::string_view bytes);

// True when `text` is valid UTF-8 (no overlong forms, no surrogates).
bool IsValidUtf8(std::string_view text);

} // namespace Config
