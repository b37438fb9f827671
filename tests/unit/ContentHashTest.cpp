// SPDX-License-Identifier: MIT
#include "vorn/ContentHash.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// A text of `size` bytes that differs from position to position.
std::string Text(size_t size)
{
    std::string text;
    for (size_t position = 0; position < size; ++position)
        text.push_back(static_cast<char>('A' + position * 7 % 53));
    return text;
}

TEST(ContentHashTest, TheSameBytesGiveTheSameHashWhereverTheyLie)
{
    const std::string text = Text(1000);
    const std::string copy = "xx" + text;
    EXPECT_EQ(Vorn::ContentHash(text), Vorn::ContentHash(std::string_view(copy).substr(2)));
}

TEST(ContentHashTest, EveryBitFlippedAndEveryLengthGivesItsOwnHash)
{
    // Sizes around the lanes' 32 bytes and the words' 8, so that every path through the hash is taken.
    for (const size_t size : {0u, 1u, 7u, 8u, 9u, 31u, 32u, 33u, 64u, 100u, 257u}) {
        const std::string text = Text(size);
        std::set<uint64_t> seen{Vorn::ContentHash(text)};
        for (size_t bit = 0; bit < size * 8; ++bit) {
            std::string flipped = text;
            flipped[bit / 8] = static_cast<char>(flipped[bit / 8] ^ (1 << (bit % 8)));
            EXPECT_TRUE(seen.insert(Vorn::ContentHash(flipped)).second) << "size " << size << ", bit " << bit;
        }
        // A file cut short, or grown by a zero byte, is not the same file.
        for (size_t cut = 0; cut < size; ++cut)
            EXPECT_TRUE(seen.insert(Vorn::ContentHash(std::string_view(text).substr(0, cut))).second)
                << "size " << size << " cut to " << cut;
        EXPECT_NE(Vorn::ContentHash(text + '\0'), Vorn::ContentHash(text)) << "size " << size;
    }
}

} // namespace
