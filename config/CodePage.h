// SPDX-License-Identifier: MIT
// The list file's code page on disk (CP949, declared as euc-kr) and UTF-8 inside the program.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace Config {

// The room that the CP949 form of `textSize` bytes of text may take, and some to spare for the writer's
// block copies. One byte becomes at most eight: "&#xFFFD;" for a byte that is no character.
constexpr size_t Cp949Room(size_t textSize)
{
    return textSize * 8 + 16;
}

// CP949 bytes for UTF-8 text that is markup or escaped attribute text: a character that CP949 cannot hold is
// written as a numeric character reference, so nothing is lost. `text` must be valid UTF-8.
std::string Utf8ToCp949(std::string_view text);
// The same, appended to `out`.
void AppendCp949(std::string& out, std::string_view text);
// The same for attribute text as it is, with & < and " written as &amp; &lt; and &quot;.
void AppendEscapedCp949(std::string& out, std::string_view text);
// The same two, written at `out`, which has room for Cp949Room(text.size()) bytes; the end of what was written.
char* WriteCp949(char* out, std::string_view text);
char* WriteEscapedCp949(char* out, std::string_view text);
// UTF-8 for CP949 bytes; none when they are not valid CP949.
std::optional<std::string> Cp949ToUtf8(std::string_view bytes);

// True when `text` is valid UTF-8 (no overlong forms, no surrogates).
bool IsValidUtf8(std::string_view text);

} // namespace Config
