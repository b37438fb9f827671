// SPDX-License-Identifier: MIT
// Windows only: the program's UTF-8 texts to and from the UTF-16 of the system's wide-character calls.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Vorn::_private {

// An ill-formed sequence becomes U+FFFD in either direction.
std::wstring Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::wstring_view text);

// UTF-8 for text in the code page `codePage` (CP_ACP for the ANSI code page); none when it is not valid there.
std::optional<std::string> CodePageToUtf8(std::string_view bytes, unsigned codePage);
// The bytes of UTF-8 text in the code page `codePage`, which is not UTF-8; none when the text is not valid UTF-8,
// or the code page has no character, or only one like it, for some character of it.
std::optional<std::string> Utf8ToCodePage(std::string_view text, unsigned codePage);

} // namespace Vorn::_private
