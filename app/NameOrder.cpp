// SPDX-License-Identifier: MIT
#include "app/NameOrder.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace {

struct FoldPair {
    char32_t from;
    char32_t to;
};

constexpr FoldPair kFolding[] = {
#include "app/detail/CaseFolding.inc"
};

} // namespace

bool NextCodePoint(std::string_view text, std::size_t& pos, char32_t& value)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    if (lead < 0x80) {
        value = lead;
        ++pos;
        return true;
    }
    std::size_t length = 0;
    char32_t c = 0;
    char32_t minimum = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, c = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, c = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, c = lead & 0x07, minimum = 0x10000;
    }
    if (length == 0) {
        value = kInvalidByteBase + lead;
        ++pos;
        return true;
    }
    if (pos + length > text.size())
        return false;
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char next = byte(pos + i);
        if ((next & 0xC0) != 0x80) {
            value = kInvalidByteBase + lead;
            ++pos;
            return true;
        }
        c = (c << 6) | (next & 0x3F);
    }
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        value = kInvalidByteBase + lead;
        ++pos;
        return true;
    }
    value = c;
    pos += length;
    return true;
}

namespace {

bool NextCharacter(std::string_view text, std::size_t& pos, char32_t& value)
{
    if (!NextCodePoint(text, pos, value))
        return false;
    value = FoldCase(value);
    return true;
}

} // namespace

char32_t FoldCase(char32_t c)
{
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
    const auto found = std::lower_bound(std::begin(kFolding), std::end(kFolding), c,
                                        [](const FoldPair& pair, char32_t key) { return pair.from < key; });
    return (found != std::end(kFolding) && found->from == c) ? found->to : c;
}

int CompareNames(std::string_view a, std::string_view b)
{
    std::size_t i = 0;
    std::size_t j = 0;
    for (;;) {
        char32_t left = 0;
        char32_t right = 0;
        const bool hasLeft = i < a.size() && NextCharacter(a, i, left);
        const bool hasRight = j < b.size() && NextCharacter(b, j, right);
        if (!hasLeft || !hasRight)
            return static_cast<int>(hasLeft) - static_cast<int>(hasRight);
        if (left != right)
            return left < right ? -1 : 1;
    }
}
