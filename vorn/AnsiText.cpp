// SPDX-License-Identifier: MIT
#include "vorn/AnsiText.h"

#ifdef _WIN32
#include "vorn/detail/Utf16.h"

#include <windows.h>
#endif

namespace Vorn {

#ifdef _WIN32

// Both directions pass the text to the shared code-page converters with CP_ACP, so the result
// follows the system's setting; elsewhere the text is copied unchecked, so none is never given.
std::optional<std::string> AnsiToUtf8(std::string_view bytes)
{
    return _private::CodePageToUtf8(bytes, CP_ACP);
}

std::optional<std::string> Utf8ToAnsi(std::string_view text)
{
    return _private::Utf8ToCodePage(text, CP_ACP);
}

#else

std::optional<std::string> AnsiToUtf8(std::string_view bytes)
{
    return std::string(bytes);
}

std::optional<std::string> Utf8ToAnsi(std::string_view text)
{
    return std::string(text);
}

#endif

} // namespace Vorn
