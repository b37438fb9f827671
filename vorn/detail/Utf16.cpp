// SPDX-License-Identifier: MIT
#include "vorn/detail/Utf16.h"

#include <climits>
#include <windows.h>

namespace Vorn::_private {

// Converts between UTF-8, UTF-16 and Windows code pages, with UTF-16 as the middle step between a
// code page and UTF-8. Each conversion through the system asks for the length first, sizes a
// string to it, then converts into that string. The two plain conversions return an empty string
// for input they cannot take, while the code page functions return no value, so their callers can
// tell failure from empty text.
std::wstring Utf8ToUtf16(std::string_view text)
{
    if (text.empty() || text.size() > INT_MAX)
        return {};
    // The system takes lengths as int, hence the limit above. Passing the size explicitly means
    // the text needs no terminator and none is counted in the result.
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<size_t>(length > 0 ? length : 0), L'\0');
    if (length > 0)
        MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
    return wide;
}

std::string Utf16ToUtf8(std::wstring_view text)
{
    if (text.empty() || text.size() > INT_MAX)
        return {};
    const int size = static_cast<int>(text.size());
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<size_t>(length > 0 ? length : 0), '\0');
    if (length > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), size, narrow.data(), length, nullptr, nullptr);
    return narrow;
}

std::optional<std::string> CodePageToUtf8(std::string_view bytes, unsigned codePage)
{
    // Handled apart because the system call fails for a length of 0, which would look like invalid
    // text.
    if (bytes.empty())
        return std::string();
    if (bytes.size() > INT_MAX)
        return std::nullopt;
    const int size = static_cast<int>(bytes.size());
    // With this flag a malformed sequence makes the call fail instead of being replaced, so a
    // length of 0 means the bytes are not valid in the code page.
    const int length = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), size, nullptr, 0);
    if (length <= 0)
        return std::nullopt;
    std::wstring wide(static_cast<size_t>(length), L'\0');
    if (MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), size, wide.data(), length) != length)
        return std::nullopt;
    return Utf16ToUtf8(wide);
}

std::optional<std::string> Utf8ToCodePage(std::string_view text, unsigned codePage)
{
    if (text.empty())
        return std::string();
    if (text.size() > INT_MAX)
        return std::nullopt;
    const int size = static_cast<int>(text.size());
    // Runs before the UTF-8 shortcut below, so that text returned unchanged has been checked as
    // well.
    const int wideLength = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
    if (wideLength <= 0)
        return std::nullopt;
    // A system whose ANSI code page is UTF-8 takes the text as it is; the test of a best fit is not allowed there.
    if ((codePage == CP_ACP ? GetACP() : codePage) == CP_UTF8)
        return std::string(text);
    std::wstring wide(static_cast<size_t>(wideLength), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, wide.data(), wideLength);
    // No best fit: a character the code page has only something like is refused, not replaced.
    BOOL usedDefault = FALSE;
    // The measuring call already reports whether the default character was needed, so unsuitable
    // text is refused before anything is allocated: a Chinese character for code page 1252 sets
    // usedDefault and gives no value.
    const int length =
        WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide.data(), wideLength, nullptr, 0, nullptr, &usedDefault);
    if (length <= 0 || usedDefault)
        return std::nullopt;
    std::string bytes(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide.data(), wideLength, bytes.data(), length, nullptr,
                        &usedDefault);
    return bytes;
}

} // namespace Vorn::_private
