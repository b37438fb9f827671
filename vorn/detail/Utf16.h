// SPDX-License-Identifier: MIT
// Windows only: the program's UTF-8 texts to and from the UTF-16 of the system's wide-character calls.
#pragma once

#include <string>
#include <string_view>

namespace Vorn::_private {

// An ill-formed sequence becomes U+FFFD in either direction.
std::wstring Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::wstring_view text);

} // namespace Vorn::_private
