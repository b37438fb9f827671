// SPDX-License-Identifier: MIT
// Shared by the tests of the list file's text writers, which write at a raw pointer with room for kCp949Growth
// bytes for each byte of their text.
#pragma once

#include "config/CodePage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace TextWriterTest {

using Writer = char* (*)(char* out, std::string_view text);

// What `write` makes of `text`, the text and the room each in a heap block of exactly its size, so that the
// sanitizer build sees any read or write beyond them.
inline std::string WriteExactly(Writer write, const std::string& text)
{
    const auto in = std::make_unique<char[]>(text.size());
    std::copy(text.begin(), text.end(), in.get());
    const auto out = std::make_unique<char[]>(Config::kCp949Growth * text.size());
    char* const end = write(out.get(), std::string_view(in.get(), text.size()));
    return std::string(out.get(), end);
}

struct Piece {
    std::string text;
    std::string written;
};

// Plain runs are searched sixteen and eight bytes at a time and in shorter tails: each piece at every place in
// plain texts of every length up to three blocks must come out as it should.
inline void ExpectPiecesAnywhere(Writer write, const std::vector<Piece>& pieces)
{
    for (size_t length = 0; length <= 48; ++length) {
        const std::string plain(length, 'x');
        EXPECT_EQ(WriteExactly(write, plain), plain);
        for (size_t at = 0; at <= length; ++at) {
            for (const Piece& piece : pieces) {
                SCOPED_TRACE(testing::Message() << "length " << length << ", at " << at << ": " << piece.written);
                const auto around = [&](const std::string& middle) {
                    return plain.substr(0, at) + middle + plain.substr(at);
                };
                EXPECT_EQ(WriteExactly(write, around(piece.text)), around(piece.written));
            }
        }
    }
}

} // namespace TextWriterTest
