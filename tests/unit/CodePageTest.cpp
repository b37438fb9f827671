// SPDX-License-Identifier: MIT
#include "config/CodePage.h"

#include "TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>

namespace {

struct Cp949Case {
    const char* name;
    std::string utf8;
    std::string cp949; // what the list file holds for it
    std::string back;  // those bytes read as CP949: a reference stays a reference, which is the XML reader's to resolve
};

class CodePageTest : public testing::TestWithParam<Cp949Case> {};

TEST_P(CodePageTest, Utf8GoesToCp949AndBack)
{
    EXPECT_EQ(Config::Utf8ToCp949(GetParam().utf8), GetParam().cp949);
    EXPECT_EQ(Config::Cp949ToUtf8(GetParam().cp949), GetParam().back);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, CodePageTest,
    testing::Values(Cp949Case{"Empty", "", "", ""},
                    Cp949Case{"Ascii", "C:\\Tools\\a&b.exe -x", "C:\\Tools\\a&b.exe -x", "C:\\Tools\\a&b.exe -x"},
                    // 메모장: B8 DE B8 F0 C0 E5; 가, the first of the Hangul syllables: B0 A1.
                    Cp949Case{"Hangul", "메모장 가", "\xB8\xDE\xB8\xF0\xC0\xE5 \xB0\xA1", "메모장 가"},
                    // 똠 is one of the syllables that only CP949's extension of EUC-KR holds.
                    Cp949Case{"ExtendedHangul", "똠", "\x8C\x63", "똠"},
                    Cp949Case{"GreekAndHanja", "Ω漢", "\xA5\xD8\xF9\xD3", "Ω漢"},
                    Cp949Case{"EmojiIsAReference", "a😀b", "a&#x1F600;b", "a&#x1F600;b"},
                    // No best fit either: ễ is not written as e, nor क as anything.
                    Cp949Case{"LettersCp949LacksAreReferences", "ễक", "&#x1EC5;&#x915;", "&#x1EC5;&#x915;"},
                    Cp949Case{"MusicalSymbolIsAReference", "𝄞", "&#x1D11E;", "&#x1D11E;"},
                    Cp949Case{"TagCharacterIsAReference", "x\xF3\xA0\x80\x81y", "x&#xE0001;y", "x&#xE0001;y"}),
    [](const testing::TestParamInfo<Cp949Case>& info) { return std::string(info.param.name); });

std::string ReadBytes(const char* name)
{
    std::ifstream in(std::filesystem::path(kTestDataDir) / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every character that CP949 holds (17,048 of them), 64 to a line, and the bytes that glibc's iconv writes for them
// on Linux. The Windows build converts with the system's code page 949: both builds must write the same bytes, and
// read them back to the same text, or list files would not move between them.
TEST(CodePage, EveryCp949CharacterGivesIconvsBytesAndBack)
{
    const std::string utf8 = ReadBytes("cp949-characters.utf8.txt");
    const std::string cp949 = ReadBytes("cp949-characters.cp949.txt");
    ASSERT_EQ(utf8.size(), 51240u);
    ASSERT_EQ(cp949.size(), 34363u);
    size_t utf8Start = 0;
    size_t cp949Start = 0;
    int differingLines = 0;
    while (utf8Start < utf8.size() && cp949Start < cp949.size()) {
        const size_t utf8End = utf8.find('\n', utf8Start);
        const size_t cp949End = cp949.find('\n', cp949Start);
        ASSERT_NE(utf8End, std::string::npos);
        ASSERT_NE(cp949End, std::string::npos);
        const std::string line = utf8.substr(utf8Start, utf8End - utf8Start);
        const std::string expected = cp949.substr(cp949Start, cp949End - cp949Start);
        if (Config::Utf8ToCp949(line) != expected || Config::Cp949ToUtf8(expected) != line) {
            ADD_FAILURE() << "line " << line << " converts otherwise than iconv does";
            if (++differingLines == 5)
                break;
        }
        utf8Start = utf8End + 1;
        cp949Start = cp949End + 1;
    }
    EXPECT_EQ(Config::Utf8ToCp949(utf8), cp949);
    EXPECT_EQ(Config::Cp949ToUtf8(cp949), utf8);
}

// Long attribute text: markup, Hangul and characters CP949 lacks come out the same at any offset, and the plain
// conversion of the same text agrees.
TEST(CodePage, EscapedTextConvertsTheSameAtAnyOffset)
{
    const std::string piece = "a&b<c\"메😀 ";
    const std::string cp949Piece = "a&amp;b&lt;c&quot;\xB8\xDE&#x1F600; ";
    for (const size_t lead : {0u, 1u, 2u, 3u, 509u, 510u, 511u}) {
        SCOPED_TRACE(lead);
        std::string text(lead, 'x');
        std::string expected(lead, 'x');
        for (int i = 0; i < 200; ++i) {
            text += piece;
            expected += cp949Piece;
        }
        std::string out = "kept ";
        Config::AppendEscapedCp949(out, text);
        EXPECT_EQ(out, "kept " + expected);
        // Without escaping, only the markup differs.
        std::string plain;
        Config::AppendCp949(plain, text);
        EXPECT_EQ(plain, Config::Utf8ToCp949(text));
        EXPECT_EQ(plain.find("&amp;"), std::string::npos);
    }
    std::string invalid;
    Config::AppendEscapedCp949(invalid, "\xFF<");
    EXPECT_EQ(invalid, "&#xFFFD;&lt;");
}

// Plain runs are copied in blocks of sixteen and eight bytes and in shorter tails: every special character at
// every place in texts of every length up to three blocks converts as it should. Text and output each sit in
// heap blocks of exactly their size, so that the sanitizer build sees any read or write beyond them.
TEST(CodePage, SpecialCharacterAnywhereInTextOfAnyLength)
{
    struct Piece {
        std::string utf8;
        std::string escaped;
        std::string plain;
    };
    const Piece pieces[] = {{"&", "&amp;", "&"},
                            {"<", "&lt;", "<"},
                            {"\"", "&quot;", "\""},
                            {"메", "\xB8\xDE", "\xB8\xDE"},
                            {"😀", "&#x1F600;", "&#x1F600;"},
                            {"\xFF", "&#xFFFD;", "&#xFFFD;"},
                            {">", ">", ">"}};
    const auto convert = [](const std::string& text, bool escape) {
        const auto in = std::make_unique<char[]>(text.size());
        std::copy(text.begin(), text.end(), in.get());
        const size_t room = Config::Cp949Room(text.size());
        const auto out = std::make_unique<char[]>(room);
        const std::string_view view(in.get(), text.size());
        char* const end = escape ? Config::WriteEscapedCp949(out.get(), view) : Config::WriteCp949(out.get(), view);
        return std::string(out.get(), end);
    };
    for (size_t length = 0; length <= 48; ++length) {
        const std::string plain(length, 'x');
        EXPECT_EQ(convert(plain, true), plain);
        for (size_t at = 0; at <= length; ++at) {
            for (const Piece& piece : pieces) {
                SCOPED_TRACE(testing::Message() << "length " << length << ", at " << at << ": " << piece.escaped);
                const auto around = [&](const std::string& middle) {
                    return plain.substr(0, at) + middle + plain.substr(at);
                };
                EXPECT_EQ(convert(around(piece.utf8), true), around(piece.escaped));
                EXPECT_EQ(convert(around(piece.utf8), false), around(piece.plain));
            }
        }
    }
}

TEST(CodePage, BytesThatAreNotCp949GiveNothing)
{
    EXPECT_EQ(Config::Cp949ToUtf8("\xFF\xFF"), std::nullopt);
    EXPECT_EQ(Config::Cp949ToUtf8("ok \xB0"), std::nullopt); // a lead byte without its trail byte
}

TEST(CodePage, Utf8IsCheckedStrictly)
{
    EXPECT_TRUE(Config::IsValidUtf8(""));
    EXPECT_TRUE(Config::IsValidUtf8("plain 가 😀"));
    EXPECT_FALSE(Config::IsValidUtf8("\xC0\xAF"));         // an overlong '/'
    EXPECT_FALSE(Config::IsValidUtf8("\xED\xA0\x80"));     // a surrogate
    EXPECT_FALSE(Config::IsValidUtf8("\xF4\x90\x80\x80")); // past U+10FFFF
    EXPECT_FALSE(Config::IsValidUtf8("\xEA\xB0"));         // cut short
}

} // namespace
