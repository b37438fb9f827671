// SPDX-License-Identifier: MIT
#include "config/detail/PlainPrefix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

namespace {

using Config::detail::PlainPrefix;
using Config::detail::PlainUntil;

// The run's length, searched alone and searched while copying: the text and the copy each in a heap block of
// exactly its size, so that the sanitizer build sees any access beyond them.
template <PlainUntil until> size_t PrefixOf(const std::string& text)
{
    const auto in = std::make_unique<char[]>(text.size());
    std::copy(text.begin(), text.end(), in.get());
    const std::string_view view(in.get(), text.size());
    const size_t searched = PlainPrefix<until>(view);
    const auto out = std::make_unique<char[]>(text.size());
    const size_t copied = PlainPrefix<until>(view, out.get());
    EXPECT_EQ(copied, searched);
    EXPECT_EQ(std::string_view(out.get(), std::min(copied, text.size())), view.substr(0, copied));
    return searched;
}

struct Stop {
    char byte;
    bool endsAscii; // ends a run of ASCII too, not only a run outside markup
};

// Sixteen bytes at a time, eight at a time and the tail: every byte that ends a run at every place in texts of
// every length up to three blocks, with plain bytes of every value around it.
TEST(PlainPrefix, FindsTheFirstByteThatEndsTheRun)
{
    const Stop stops[] = {{'\x80', true}, {'\xFF', true}, {'\xC2', true}, {'&', false}, {'<', false}, {'"', false}};
    // The bytes either side of the markup characters, and NUL, which the word search pads the tail with.
    const std::string plainBytes = std::string("%';=>!#\x7F x") + '\0';
    for (size_t length = 1; length <= 48; ++length) {
        std::string text(length, 'x');
        for (size_t i = 0; i < length; ++i)
            text[i] = plainBytes[i % plainBytes.size()];
        EXPECT_EQ(PrefixOf<PlainUntil::NonAscii>(text), length);
        EXPECT_EQ(PrefixOf<PlainUntil::NonAsciiOrMarkup>(text), length);
        for (size_t at = 0; at < length; ++at) {
            for (const Stop& stop : stops) {
                SCOPED_TRACE(testing::Message() << "length " << length << ", at " << at << ": byte "
                                                << static_cast<int>(static_cast<unsigned char>(stop.byte)));
                std::string stopped = text;
                stopped[at] = stop.byte;
                // A second stop further on must not hide the first.
                if (at + 1 < length)
                    stopped[length - 1] = '\x80';
                EXPECT_EQ(PrefixOf<PlainUntil::NonAsciiOrMarkup>(stopped), at);
                const size_t ascii = stop.endsAscii ? at : (at + 1 < length ? length - 1 : length);
                EXPECT_EQ(PrefixOf<PlainUntil::NonAscii>(stopped), ascii);
            }
        }
    }
    EXPECT_EQ(PrefixOf<PlainUntil::NonAscii>(""), 0u);
}

// The same where the markup characters and NUL end a run and every byte above ASCII is plain, as in the values of a
// file in any ASCII-compatible encoding.
TEST(PlainPrefix, FindsTheFirstMarkupCharacterOrNul)
{
    const char stops[] = {'&', '<', '"', '\0'};
    // The bytes either side of the markup characters and NUL, and bytes above ASCII.
    const std::string plainBytes = "%';=>!#\x7F x\x01\x80\xFF\xB0\xA1";
    for (size_t length = 1; length <= 48; ++length) {
        std::string text(length, 'x');
        for (size_t i = 0; i < length; ++i)
            text[i] = plainBytes[i % plainBytes.size()];
        EXPECT_EQ(PrefixOf<PlainUntil::MarkupOrNul>(text), length);
        for (size_t at = 0; at < length; ++at) {
            for (const char stop : stops) {
                SCOPED_TRACE(testing::Message() << "length " << length << ", at " << at << ": byte "
                                                << static_cast<int>(static_cast<unsigned char>(stop)));
                std::string stopped = text;
                stopped[at] = stop;
                // A second stop further on must not hide the first.
                if (at + 1 < length)
                    stopped[length - 1] = '\0';
                EXPECT_EQ(PrefixOf<PlainUntil::MarkupOrNul>(stopped), at);
            }
        }
    }
    EXPECT_EQ(PrefixOf<PlainUntil::MarkupOrNul>(""), 0u);
}

} // namespace
