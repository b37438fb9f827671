// SPDX-License-Identifier: MIT
#include "config/detail/XmlEscape.h"

#include "tests/unit/TextWriterSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Config::detail::WriteEscapedCp949;
using TextWriterTest::WriteExactly;

// Long attribute text: markup, Hangul and characters CP949 lacks come out the same at any offset.
TEST(XmlEscape, EscapedTextConvertsTheSameAtAnyOffset)
{
    // 14 bytes of UTF-8. The Hangul syllable has a two-byte CP949 code, while the emoji has none
    // and becomes a numeric reference.
    const std::string piece = "a&b<c\"메😀 ";
    const std::string cp949Piece = "a&amp;b&lt;c&quot;\xB8\xDE&#x1F600; ";
    // The leads shift where each piece falls; those from 509 to 511 put the first piece across
    // offset 512.
    for (const size_t lead : {0u, 1u, 2u, 3u, 509u, 510u, 511u}) {
        SCOPED_TRACE(lead);
        std::string text(lead, 'x');
        std::string expected(lead, 'x');
        for (int i = 0; i < 200; ++i) {
            text += piece;
            expected += cp949Piece;
        }
        EXPECT_EQ(WriteExactly(WriteEscapedCp949, text), expected);
    }
    // A byte that is not valid UTF-8 becomes U+FFFD, which CP949 lacks too, and the character
    // after it is still escaped.
    EXPECT_EQ(WriteExactly(WriteEscapedCp949, "\xFF<"), "&#xFFFD;&lt;");
    EXPECT_EQ(WriteExactly(WriteEscapedCp949, "\"&<"), "&quot;&amp;&lt;");
}

TEST(XmlEscape, SpecialCharacterAnywhereInTextOfAnyLength)
{
    // The last two pairs are equal because a value in double quotes can hold both characters as
    // they are.
    TextWriterTest::ExpectPiecesAnywhere(WriteEscapedCp949, {{"&", "&amp;"},
                                                             {"<", "&lt;"},
                                                             {"\"", "&quot;"},
                                                             {"메", "\xB8\xDE"},
                                                             {"Ω", "\xA5\xD8"},
                                                             {"😀", "&#x1F600;"},
                                                             {"\xFF", "&#xFFFD;"},
                                                             {">", ">"},
                                                             {"'", "'"}});
}

} // namespace
