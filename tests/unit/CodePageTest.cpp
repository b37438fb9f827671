// SPDX-License-Identifier: MIT
#include "config/CodePage.h"

#include "TestPaths.h"
#include "tests/unit/TextWriterSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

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

struct FieldSizeCase {
    const char* name;
    std::string utf8;
    size_t size;
};

class FieldSizeTest : public testing::TestWithParam<FieldSizeCase> {};

// What a field of the Windows program holds for a value: the list file's bytes for it, with one byte for each
// entity, which the field holds as its character.
TEST_P(FieldSizeTest, CountsTheBytesTheFileHoldsForTheValue)
{
    EXPECT_EQ(Config::Cp949FieldSize(GetParam().utf8), GetParam().size);
    EXPECT_EQ(Config::Cp949FieldSize(GetParam().utf8), Config::Utf8ToCp949(GetParam().utf8).size());
}

INSTANTIATE_TEST_SUITE_P(
    Texts, FieldSizeTest,
    testing::Values(FieldSizeCase{"Empty", "", 0}, FieldSizeCase{"Ascii", "C:\\Tools\\a.exe", 14},
                    FieldSizeCase{"MarkupIsOneByteEach", "a&b<c\"d'e>", 10},
                    FieldSizeCase{"HangulIsTwoBytes", "메모장 가", 9},
                    FieldSizeCase{"ExtendedHangulGreekHanja", "똠Ω漢", 6},
                    FieldSizeCase{"EmojiIsItsReference", "a😀b", 2 + sizeof "&#x1F600;" - 1},
                    FieldSizeCase{"ShortReferences", "ễक", sizeof "&#x1EC5;" - 1 + sizeof "&#x915;" - 1},
                    FieldSizeCase{"TagCharacter", "\xF3\xA0\x80\x81", sizeof "&#xE0001;" - 1},
                    FieldSizeCase{"ByteThatIsNoCharacter",
                                  "a\xFF"
                                  "b",
                                  2 + sizeof "&#xFFFD;" - 1},
                    FieldSizeCase{"AsciiAfterHangul", "가나다abc", 9}),
    [](const testing::TestParamInfo<FieldSizeCase>& info) { return std::string(info.param.name); });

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

// Markup is no business of the conversion: it stays as it is. A character of two bytes in UTF-8 and in CP949 is
// written through a three-byte store, which must still fit the room at the very end of the text.
TEST(CodePage, CharacterAnywhereInTextOfAnyLength)
{
    TextWriterTest::ExpectPiecesAnywhere(Config::WriteCp949, {{"&", "&"},
                                                              {"<", "<"},
                                                              {"\"", "\""},
                                                              {"메", "\xB8\xDE"},
                                                              {"Ω", "\xA5\xD8"},
                                                              {"😀", "&#x1F600;"},
                                                              {"\xFF", "&#xFFFD;"}});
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
