// SPDX-License-Identifier: MIT
#include "vorn/XmlText.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

namespace {

// Looks up attributes of a parsed element and expects a readable text in every case, with
// references decoded.
TEST(XmlText, MissingAndEmptyAttributesGiveTheEmptyText)
{
    TiXmlDocument document;
    document.Parse("<e Name=\"a &amp; b\" Empty=\"\" name=\"lower\"/>");
    const TiXmlElement* element = document.FirstChildElement("e");
    ASSERT_NE(element, nullptr);
    EXPECT_STREQ(Vorn::GetAttributeText(*element, "Name"), "a & b");
    EXPECT_STREQ(Vorn::GetAttributeText(*element, "Empty"), "");
    // TinyXML itself returns null for an attribute that is not there; the helper gives an empty
    // text instead, so this comparison has a string to read.
    EXPECT_STREQ(Vorn::GetAttributeText(*element, "Missing"), "");
    EXPECT_STREQ(Vorn::GetAttributeText(*element, "NAME"), ""); // names compare exactly
}

} // namespace
