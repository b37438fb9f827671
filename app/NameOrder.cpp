// SPDX-License-Identifier: MIT
#include "app/NameOrder.h"

#include "app/detail/NameCharacter.h"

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
    using detail::NextCharacter;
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
