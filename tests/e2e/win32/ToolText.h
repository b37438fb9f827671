// SPDX-License-Identifier: MIT
// What the end-to-end scripts' small Windows programs print or write is UTF-8.
#pragma once

#include <windows.h>

#include <string>

inline std::string Utf8(const wchar_t* text)
{
    const int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<size_t>(length > 0 ? length - 1 : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, narrow.data(), length, nullptr, nullptr);
    return narrow;
}

inline std::string Utf8(const std::wstring& text)
{
    return Utf8(text.c_str());
}
