// SPDX-License-Identifier: MIT
#include "vorn/SystemError.h"

#ifdef _WIN32
#include "vorn/detail/Utf16.h"

#include <iterator>
#include <string_view>
#include <windows.h>
#else
#include <cstring>
#endif

namespace Vorn {

namespace {

#ifndef _WIN32
// glibc's strerror_r returns the text; the POSIX one fills the buffer and returns 0.
[[maybe_unused]] const char* TextOf(const char* text, const char*)
{
    return text;
}

// strerror_r's return type picks the overload at compile time, which leaves the other one unused.
// A nonzero result gives nullptr, so the caller falls back to the number.
[[maybe_unused]] const char* TextOf(int result, const char* buffer)
{
    return result == 0 ? buffer : nullptr;
}
#endif

} // namespace

std::string SystemErrorText(int error)
{
#ifdef _WIN32
    wchar_t text[512];
    // No arguments are passed, so IGNORE_INSERTS must leave placeholders such as %1 in the text as
    // they are.
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, static_cast<DWORD>(error),
                       0, text, static_cast<DWORD>(std::size(text)), nullptr);
    std::string utf8 = length == 0 ? std::string() : _private::Utf16ToUtf8(std::wstring_view(text, length));
    // For a text of nothing but blanks and line breaks the search gives npos; npos + 1 is 0, so
    // everything is erased and "Error N" is used.
    utf8.erase(utf8.find_last_not_of(" \r\n") + 1);
    return utf8.empty() ? "Error " + std::to_string(static_cast<DWORD>(error)) : utf8;
#else
    char buffer[256] = {};
    const char* text = TextOf(strerror_r(error, buffer, sizeof buffer), buffer);
    return text && *text ? std::string(text) : "Error " + std::to_string(error);
#endif
}

} // namespace Vorn
