// SPDX-License-Identifier: MIT
#include "vorn/XmlLimits.h"
#include "tests/unit/TinyXmlShape.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <string>

namespace {

using Vorn::XmlEncoding;
using Vorn::XmlLimits;

// Compares the limit check, which runs on the raw text, with the tree that TinyXML builds from the
// same text. The shape suite parses each sample, measures the tree and expects limits of exactly
// that size to pass and any smaller one to fail. The guard suite uses fixed limits and texts that
// are broken or far too large, where the verdict depends on how far the parser would read. This
// helper builds the long runs of tags for it; zero times gives an empty text.
std::string Repeated(const std::string& text, int times)
{
    std::string repeated;
    for (int i = 0; i < times; ++i)
        repeated += text;
    return repeated;
}

// With the default encoding TinyXML decides for itself, from a leading byte order mark or the
// declaration. The check has to reach the same decision, or the two would split the text
// differently.
TiXmlEncoding ParserEncoding(XmlEncoding encoding)
{
    return encoding == XmlEncoding::Utf8 ? TIXML_ENCODING_UTF8 : TIXML_DEFAULT_ENCODING;
}

// A text that parses without error, and the size of its tree. The expected counts are written out
// so that a sample which stops showing its peculiarity is noticed.
struct ShapeCase {
    const char* name;
    std::string text;
    XmlEncoding encoding;
    size_t elements; // as the parser counts them, which is what the sample is about
    // Elements, texts, comments, declarations, other markup and attributes together, without the
    // document itself. For example, <r a=b c=d/> is 1 element and 3 nodes. The values inside a
    // declaration are not counted.
    size_t nodes;
};

class XmlLimitsShapeTest : public testing::TestWithParam<ShapeCase> {};

// The parser's own tree is the measure: the text fits limits of exactly its shape, and one less in any of them
// is refused.
TEST_P(XmlLimitsShapeTest, CountsExactlyWhatTheParserBuilds)
{
    const ShapeCase& sample = GetParam();
    TiXmlDocument document;
    document.Parse(sample.text.c_str(), nullptr, ParserEncoding(sample.encoding));
    // An error would mean a tree cut short, so its shape would be no measure. Texts that the
    // parser rejects belong to the guard suite.
    ASSERT_FALSE(document.Error()) << document.ErrorDesc();
    XmlLimits shape;
    // The parser's tree supplies all four numbers; the sample states only two of them.
    TestSupport::MeasureTree(document, 1, shape);
    EXPECT_EQ(shape.elements, sample.elements);
    EXPECT_EQ(shape.nodes, sample.nodes);

    EXPECT_TRUE(Vorn::FitsXmlLimits(sample.text.c_str(), shape, sample.encoding));
    // Pointers to members let one loop lower each limit in turn while the other three stay exactly
    // sufficient, so a refusal can come only from the lowered one.
    for (size_t XmlLimits::*limit :
         {&XmlLimits::depth, &XmlLimits::elements, &XmlLimits::nodes, &XmlLimits::attributes}) {
        // The limits are unsigned: one less than zero would wrap to the largest value and refuse
        // nothing.
        if (shape.*limit == 0)
            continue;
        XmlLimits smaller = shape;
        --(smaller.*limit);
        EXPECT_FALSE(Vorn::FitsXmlLimits(sample.text.c_str(), smaller, sample.encoding))
            << "depth " << smaller.depth << ", elements " << smaller.elements << ", nodes " << smaller.nodes
            << ", attributes " << smaller.attributes;
    }
}

// Many samples hide tags where the parser takes them for something else. In the doctype sample,
// the first > ends the doctype, the rest begins with ] and counts as text outside any element, and
// the parse ends there: the declaration and the doctype make 2 nodes and no element. In the
// processing instruction sample, the text " ?>" left after the first > is a node of its own,
// giving r, the instruction, that text, a and its text: 5.
INSTANTIATE_TEST_SUITE_P(
    Texts, XmlLimitsShapeTest,
    testing::Values(
        ShapeCase{"NestedAndEmptyElements", "<r><a><b><c/></b></a><d/></r>", XmlEncoding::Utf8, 5, 5},
        ShapeCase{"CdataHidesMarkup", "<r><![CDATA[</</</<a><b>]]><a/></r>", XmlEncoding::Utf8, 2, 3},
        ShapeCase{"CommentHidesMarkup", "<r><!-- </x> <a><a> --><a></a></r>", XmlEncoding::Utf8, 2, 3},
        ShapeCase{"ProcessingInstructionEndsAtItsFirstGreaterThan", "<r><?pi </</<a> ?><a>text</a ></r>",
                  XmlEncoding::Utf8, 2, 5},
        ShapeCase{"DoctypeEndsAtItsFirstGreaterThanAndTheRestIsNotRead",
                  "<?xml version=\"1.0\"?><!DOCTYPE r [<!ELEMENT r ANY>]><r><a/></r>", XmlEncoding::Utf8, 0, 2},
        ShapeCase{"DeclarationValuesHoldGreaterThan", "<?xml version=\"1>\" encoding='x>y'?><r/>", XmlEncoding::Utf8, 1,
                  2},
        ShapeCase{"DeclarationInsideAnElement", "<r><?xml version=\"1.0\"?><a/></r>", XmlEncoding::Utf8, 2, 3},
        ShapeCase{"OtherMarkup", "<r><!><>< x><a/></r>", XmlEncoding::Utf8, 2, 5},
        ShapeCase{"QuotedValuesHoldMarkup", "<r a=\"</x>\" b='<a><a>'><c d = \"&#x3C;a&gt;\"/></r>", XmlEncoding::Utf8,
                  2, 5},
        ShapeCase{"UnquotedValues", "<r a=b c=d/>", XmlEncoding::Utf8, 1, 3},
        ShapeCase{"HexReferenceTakesInEverythingUpToXSemicolon", "<r>&#x<a><a><a>x;</r>", XmlEncoding::Utf8, 1, 2},
        ShapeCase{"DecimalReferenceTakesInEverythingUpToHashSemicolon", "<r>&#<a><b>#;</r>", XmlEncoding::Utf8, 1, 2},
        ShapeCase{"TextAfterTheDocumentEndsTheParse", "<r/>tail<a><a><a>", XmlEncoding::Utf8, 1, 1},
        ShapeCase{"EndTagsWithWhiteSpace", "<r><a></a  ></r\n>", XmlEncoding::Utf8, 2, 2},
        ShapeCase{"KoreanNamesAndText", "<목록 이름=\"값\">가나<항목/></목록>", XmlEncoding::Utf8, 2, 4},
        ShapeCase{"ByteOrderMarkInContentIsWhiteSpaceInUtf8", "<r>\xEF\xBB\xBF<a/></r>", XmlEncoding::Utf8, 2, 2},
        ShapeCase{"ByteOrderMarkInContentIsTextWithoutDeclaration", "<r>\xEF\xBB\xBF<a/></r>", XmlEncoding::Default, 2,
                  3},
        ShapeCase{"LeadingByteOrderMarkMeansUtf8", "\xEF\xBB\xBF<r>\xEF\xBB\xBF<a/></r>", XmlEncoding::Default, 2, 2},
        ShapeCase{"DeclaredUtf8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r>\xEF\xBB\xBF<a/></r>",
                  XmlEncoding::Default, 2, 3},
        ShapeCase{"DeclaredUtf8ByReference", "<?xml version=\"1.0\" encoding=\"&#85;tf8\"?><r>\xEF\xBB\xBF<a/></r>",
                  XmlEncoding::Default, 2, 3},
        ShapeCase{"DeclaredLegacyKeepsEveryByteOnItsOwn",
                  "<?xml version=\"1.0\" encoding=\"euc-kr\"?><LogConfig><Log Path=\"\xB1\xDB\xE0\"/><a/></LogConfig>",
                  XmlEncoding::Default, 3, 5}),
    [](const testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

// A text and the verdict expected for it under the fixed limits below. No tree is built here,
// since several of the texts are broken on purpose.
struct GuardCase {
    const char* name;
    std::string text;
    XmlEncoding encoding;
    // True also for texts with fifty more opening tags, when an earlier mistake stops the parser
    // before it reaches them.
    bool fits;
};

class XmlLimitsGuardTest : public testing::TestWithParam<GuardCase> {};

// Limits that these texts would pass many times over if the parser read them to their end.
TEST_P(XmlLimitsGuardTest, FollowsTheParserToWhereItStops)
{
    // The refused counts lie just over these limits: five open elements against 4, r and eight
    // children make 9 against 8, r and sixteen comments make 17 against 16, and three attributes
    // stand against 2.
    EXPECT_EQ(Vorn::FitsXmlLimits(GetParam().text.c_str(), {.depth = 4, .elements = 8, .nodes = 16, .attributes = 2},
                                  GetParam().encoding),
              GetParam().fits);
}

// The last four cases differ only in encoding. The byte E0 opens a three-byte sequence in UTF-8,
// so at the end of the text it is refused; in a legacy encoding it stands alone and the text
// passes.
INSTANTIATE_TEST_SUITE_P(
    Texts, XmlLimitsGuardTest,
    testing::Values(GuardCase{"Empty", "", XmlEncoding::Utf8, true},
                    GuardCase{"Deep", Repeated("<a>", 5), XmlEncoding::Utf8, false},
                    GuardCase{"DeepEmpty", Repeated("<a>", 4) + "<a/>", XmlEncoding::Utf8, false},
                    // The parser has built the element and gone a level deeper before it finds the tag broken.
                    GuardCase{"DeepWithABrokenTag", Repeated("<a>", 4) + "<a;", XmlEncoding::Utf8, false},
                    GuardCase{"DeepAfterCdata", "<r><![CDATA[" + Repeated("</", 10) + "]]>" + Repeated("<a>", 5),
                              XmlEncoding::Utf8, false},
                    GuardCase{"DeepAfterProcessingInstruction",
                              "<r><?pi " + Repeated("</", 10) + "?>" + Repeated("<a>", 5), XmlEncoding::Utf8, false},
                    GuardCase{"DeepAfterFalseCommentInCdata", "<r><![CDATA[<!--]]>" + Repeated("<a>", 5) + "-->",
                              XmlEncoding::Utf8, false},
                    GuardCase{"ManyAttributes", "<r a='' b='' c=''/>", XmlEncoding::Utf8, false},
                    GuardCase{"ManyNodes", "<r>" + Repeated("<!---->", 16) + "</r>", XmlEncoding::Utf8, false},
                    GuardCase{"ManyElements", "<r>" + Repeated("<a/>", 8) + "</r>", XmlEncoding::Utf8, false},
                    GuardCase{"MismatchedEndTagEndsTheParse", "<r></x>" + Repeated("<a>", 50), XmlEncoding::Utf8, true},
                    GuardCase{"UnterminatedValueEndsTheParse", "<r a=\"" + Repeated("<a>", 50), XmlEncoding::Utf8,
                              true},
                    // A sequence cut by the end of the text would take the parser past it.
                    GuardCase{"Utf8SequenceOverTheEnd", "<r a=\"\xE0\"", XmlEncoding::Utf8, false},
                    GuardCase{"LegacyByteAtTheEnd", "<r a=\"\xE0\"", XmlEncoding::Default, true},
                    GuardCase{"DeclaredUtf8SequenceOverTheEnd",
                              "<?xml version=\"1.0\" encoding=\"utf-8\"?><r a=\"\xE0\"", XmlEncoding::Default, false},
                    GuardCase{"DeclaredLegacyByteAtTheEnd", "<?xml version=\"1.0\" encoding=\"euc-kr\"?><r a=\"\xE0\"",
                              XmlEncoding::Default, true}),
    [](const testing::TestParamInfo<GuardCase>& info) { return std::string(info.param.name); });

} // namespace
