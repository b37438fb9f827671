// SPDX-License-Identifier: MIT
// The list file's code page on disk (CP949, declared as euc-kr) and UTF-8 inside the program.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Config {

// CP949 bytes for UTF-8 text that is markup or escaped attribute text: a character that CP949 cannot hold is
// written as a numeric character reference, so nothing is lost. `text` must be valid UTF-8.
std::string Utf8ToCp949(std::string_view text);
// The same, appended to `out`.
void AppendCp949(std::string& out, std::string_view text);
// The same for attribute text as it is, with & < and " written as &amp; &lt; and &quot;.
void AppendEscapedCp949(std::string& out, std::string_view text);
// UTF-8 for CP949 bytes; none when they are not valid CP949.
std::optional<std::string> Cp949ToUtf8(std::string_view bytes);

// True when `text` is valid UTF-8 (no overlong forms, no surrogates).
bool IsValidUtf8(std::string_view text);

} // namespace Config
