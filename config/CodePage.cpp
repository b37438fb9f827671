// SPDX-License-Identifier: MIT
#include "config/CodePage.h"

#include <cstdio>

#ifdef _WIN32
#include <climits>
#include <windows.h>
#else
#include <cerrno>
#include <iconv.h>
#endif

namespace Config {

namespace {

#ifndef _WIN32

// One conversion descriptor per use; iconv keeps state in it.
class Converter {
public:
    Converter(const char* to, const char* from) : m_handle(iconv_open(to, from)) {}
    ~Converter()
    {
        if (m_handle != reinterpret_cast<iconv_t>(-1))
            iconv_close(m_handle);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool Valid() const { return m_handle != reinterpret_cast<iconv_t>(-1); }

    // Converts as much as it can into `out`; stops at the first sequence it cannot take, with `in` at it.
    // False on such a sequence, true when all of `in` was converted.
    bool Convert(std::string_view& in, std::string& out)
    {
        char buffer[16384];
        while (!in.empty()) {
            char* source = const_cast<char*>(in.data());
            size_t sourceLeft = in.size();
            char* target = buffer;
            size_t targetLeft = sizeof buffer;
            const size_t result = iconv(m_handle, &source, &sourceLeft, &target, &targetLeft);
            out.append(buffer, static_cast<size_t>(target - buffer));
            in.remove_prefix(in.size() - sourceLeft);
            if (result == static_cast<size_t>(-1) && errno != E2BIG)
                return false;
        }
        return true;
    }

private:
    iconv_t m_handle;
};

#endif

// The length of the UTF-8 character at the front of `text`, and its code point; 0 when it is not valid.
size_t DecodeUtf8(std::string_view text, char32_t& codePoint)
{
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    if (text.empty())
        return 0;
    const unsigned char lead = byte(0);
    size_t length;
    char32_t c;
    char32_t minimum;
    if (lead < 0x80)
        return codePoint = lead, 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2, c = lead & 0x1F, minimum = 0x80;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3, c = lead & 0x0F, minimum = 0x800;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4, c = lead & 0x07, minimum = 0x10000;
    else
        return 0;
    if (text.size() < length)
        return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (byte(i) & 0x3F);
    }
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    codePoint = c;
    return length;
}

void AppendReference(std::string& out, char32_t codePoint)
{
    char reference[16];
    std::snprintf(reference, sizeof reference, "&#x%X;", static_cast<unsigned>(codePoint));
    out += reference;
}

#ifdef _WIN32

constexpr UINT kCodePage949 = 949;

// The CP949 bytes of one character; false when CP949 has none for it. No best fit: a character that CP949 has
// only something like is not replaced by that.
bool AppendCp949(std::string& out, char32_t codePoint)
{
    wchar_t units[2];
    int unitCount = 1;
    if (codePoint >= 0x10000) {
        units[0] = static_cast<wchar_t>(0xD800 + ((codePoint - 0x10000) >> 10));
        units[1] = static_cast<wchar_t>(0xDC00 + ((codePoint - 0x10000) & 0x3FF));
        unitCount = 2;
    } else {
        units[0] = static_cast<wchar_t>(codePoint);
    }
    char bytes[8];
    BOOL usedDefault = FALSE;
    const int length = WideCharToMultiByte(kCodePage949, WC_NO_BEST_FIT_CHARS, units, unitCount, bytes, sizeof bytes,
                                           nullptr, &usedDefault);
    if (length <= 0 || usedDefault)
        return false;
    out.append(bytes, static_cast<size_t>(length));
    return true;
}

#else

// Where the first of the tag characters U+E0000 to U+E007F (F3 A0 80 80 to F3 A0 81 BF) starts in `text`.
size_t FindTagCharacter(std::string_view text)
{
    for (size_t at = text.find("\xF3\xA0"); at != std::string_view::npos; at = text.find("\xF3\xA0", at + 1)) {
        if (at + 2 < text.size() && (text[at + 2] == '\x80' || text[at + 2] == '\x81'))
            return at;
    }
    return std::string_view::npos;
}

#endif

} // namespace

bool IsValidUtf8(std::string_view text)
{
    while (!text.empty()) {
        // Plain ASCII runs are the common case.
        if (static_cast<unsigned char>(text.front()) < 0x80) {
            text.remove_prefix(1);
            continue;
        }
        char32_t codePoint;
        const size_t length = DecodeUtf8(text, codePoint);
        if (length == 0)
            return false;
        text.remove_prefix(length);
    }
    return true;
}

#ifdef _WIN32

std::string Utf8ToCp949(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        // CP949 holds ASCII as it is.
        if (static_cast<unsigned char>(text.front()) < 0x80) {
            out.push_back(text.front());
            text.remove_prefix(1);
            continue;
        }
        // A character CP949 does not have: its reference instead.
        char32_t codePoint = 0xFFFD;
        const size_t length = DecodeUtf8(text, codePoint);
        if (length == 0 || !AppendCp949(out, codePoint))
            AppendReference(out, codePoint);
        text.remove_prefix(length == 0 ? 1 : length);
    }
    return out;
}

std::optional<std::string> Cp949ToUtf8(std::string_view bytes)
{
    if (bytes.empty())
        return std::string();
    if (bytes.size() > INT_MAX / 2)
        return std::nullopt;
    const int size = static_cast<int>(bytes.size());
    const int wideLength = MultiByteToWideChar(kCodePage949, MB_ERR_INVALID_CHARS, bytes.data(), size, nullptr, 0);
    if (wideLength <= 0)
        return std::nullopt;
    std::wstring wide(static_cast<size_t>(wideLength), L'\0');
    MultiByteToWideChar(kCodePage949, MB_ERR_INVALID_CHARS, bytes.data(), size, wide.data(), wideLength);
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, nullptr, 0, nullptr, nullptr);
    if (length <= 0)
        return std::nullopt;
    std::string out(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, out.data(), length, nullptr, nullptr);
    return out;
}

#else

std::string Utf8ToCp949(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    Converter converter("CP949", "UTF-8");
    while (!text.empty()) {
        // iconv drops the tag characters without a word: they go the way of every other character CP949 lacks.
        const size_t tag = FindTagCharacter(text);
        std::string_view convertible = text.substr(0, tag);
        const size_t before = convertible.size();
        const bool whole = converter.Valid() && converter.Convert(convertible, out);
        text.remove_prefix(before - convertible.size());
        if (whole && text.empty())
            break;
        // A character CP949 does not have: its reference instead.
        char32_t codePoint = 0xFFFD;
        const size_t length = DecodeUtf8(text, codePoint);
        AppendReference(out, codePoint);
        text.remove_prefix(length == 0 ? 1 : length);
    }
    return out;
}

std::optional<std::string> Cp949ToUtf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 2);
    Converter converter("UTF-8", "CP949");
    if (!converter.Valid() || !converter.Convert(bytes, out))
        return std::nullopt;
    return out;
}

#endif

} // namespace Config
