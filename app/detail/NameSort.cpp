// SPDX-License-Identifier: MIT
#include "app/detail/NameSort.h"

#include "app/detail/NameCharacter.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

namespace detail {

namespace {

// Appends the name's characters as the order sees them, each written as UTF-8 writes a code point (the bytes of
// invalid input, counted above every code point, need no more than UTF-8's four-byte form). UTF-8 keeps the order
// of code points and no character's bytes start another's, so two such keys compare byte by byte as CompareNames
// compares their names.
void AppendOrderKey(std::string& key, std::string_view name)
{
    std::size_t pos = 0;
    char32_t c = 0;
    while (pos < name.size() && NextCharacter(name, pos, c)) {
        if (c < 0x80) {
            key.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            const char bytes[] = {static_cast<char>(0xC0 | c >> 6), static_cast<char>(0x80 | (c & 0x3F))};
            key.append(bytes, sizeof bytes);
        } else if (c < 0x10000) {
            const char bytes[] = {static_cast<char>(0xE0 | c >> 12), static_cast<char>(0x80 | (c >> 6 & 0x3F)),
                                  static_cast<char>(0x80 | (c & 0x3F))};
            key.append(bytes, sizeof bytes);
        } else {
            const char bytes[] = {static_cast<char>(0xF0 | c >> 18), static_cast<char>(0x80 | (c >> 12 & 0x3F)),
                                  static_cast<char>(0x80 | (c >> 6 & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
            key.append(bytes, sizeof bytes);
        }
    }
}

// Eight bytes of `key` from `offset` on as a big-endian number, the missing ones zero: keys whose numbers differ,
// the bytes before being alike, compare as their numbers do.
std::uint64_t EightBytes(std::string_view key, std::size_t offset)
{
    unsigned char bytes[8] = {};
    if (offset < key.size())
        std::memcpy(bytes, key.data() + offset, std::min(key.size() - offset, sizeof bytes));
    std::uint64_t number = 0;
    for (unsigned char byte : bytes)
        number = number << 8 | byte;
    return number;
}

} // namespace

std::vector<std::size_t> NameOrderPositions(std::span<const std::string_view> names)
{
    // Every name's key, one after another; each sort step compares the first 24 bytes of two keys, held
    // beside their positions, and only keys alike there are compared further.
    std::string keys;
    std::vector<std::size_t> ends;
    ends.reserve(names.size() + 1);
    ends.push_back(0);
    for (std::string_view name : names) {
        AppendOrderKey(keys, name);
        ends.push_back(keys.size());
    }
    const auto keyOf = [&](std::size_t position) {
        return std::string_view(keys).substr(ends[position], ends[position + 1] - ends[position]);
    };
    struct Keyed {
        std::uint64_t first;
        std::uint64_t second;
        std::uint64_t third;
        std::size_t position;
    };
    std::vector<Keyed> keyed(names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        keyed[i] = {EightBytes(keyOf(i), 0), EightBytes(keyOf(i), 8), EightBytes(keyOf(i), 16), i};
    std::stable_sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) {
        if (a.first != b.first)
            return a.first < b.first;
        if (a.second != b.second)
            return a.second < b.second;
        if (a.third != b.third)
            return a.third < b.third;
        return keyOf(a.position) < keyOf(b.position);
    });
    std::vector<std::size_t> positions(keyed.size());
    std::transform(keyed.begin(), keyed.end(), positions.begin(), [](const Keyed& k) { return k.position; });
    return positions;
}

} // namespace detail
