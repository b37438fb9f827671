// SPDX-License-Identifier: MIT
#include "app/DroppedItem.h"

#include "vorn/Path.h"

namespace {

bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The length of the scheme that `item` begins with, colon excluded; 0 when it begins with none.
size_t SchemeLength(std::string_view item)
{
    if (item.empty() || !IsLetter(item.front()))
        return 0;
    for (size_t i = 1; i < item.size(); ++i) {
        const char c = item[i];
        if (c == ':')
            return i;
        if (!IsLetter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.')
            return 0;
    }
    return 0;
}

std::string NameOfUrl(std::string_view url)
{
    std::string_view rest = url.substr(SchemeLength(url) + 1);
    if (!rest.starts_with("//"))
        return std::string(rest);
    rest.remove_prefix(2);
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (const size_t at = rest.rfind('@'); at != std::string_view::npos)
        rest.remove_prefix(at + 1);
    // A port follows the last colon, unless that colon is inside an IPv6 address's brackets.
    if (const size_t colon = rest.rfind(':'); colon != std::string_view::npos && rest.find(']', colon) == rest.npos)
        rest = rest.substr(0, colon);
    return std::string(rest);
}

} // namespace

bool IsUrl(std::string_view item)
{
    return SchemeLength(item) >= 2;
}

std::string SuggestedName(std::string_view item)
{
    if (IsUrl(item))
        return NameOfUrl(item);
    while (item.size() > 1 && (item.back() == Vorn::kPathSeparator || item.back() == '/'))
        item.remove_suffix(1);
    const size_t separator = item.find_last_of(Vorn::kPathSeparator == '/' ? "/" : "\\/");
    const std::string fileName(separator == std::string_view::npos ? item : item.substr(separator + 1));
    const std::string base = Vorn::BaseNameOf(fileName);
    return base.empty() ? fileName : base;
}
