// SPDX-License-Identifier: MIT
// Holds the check before parsing against the parser itself: whatever text the check lets through, the tree
// TinyXML builds from it stays within the limits, in either encoding. Small limits, so that the fuzzer reaches
// them with small inputs.
#include "tests/unit/TinyXmlShape.h"
#include "vorn/XmlLimits.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr Vorn::XmlLimits kLimits{.depth = 6, .elements = 24, .nodes = 64, .attributes = 4};

void Check(const std::string& text, Vorn::XmlEncoding encoding, TiXmlEncoding parserEncoding)
{
    if (!Vorn::FitsXmlLimits(text.c_str(), kLimits, encoding))
        return;
    TiXmlDocument document;
    document.Parse(text.c_str(), nullptr, parserEncoding);
    Vorn::XmlLimits shape;
    TestSupport::MeasureTree(document, 1, shape);
    if (shape.depth > kLimits.depth || shape.elements > kLimits.elements || shape.nodes > kLimits.nodes ||
        shape.attributes > kLimits.attributes) {
        std::fprintf(stderr, "let through: depth %zu, elements %zu, nodes %zu, attributes %zu\n", shape.depth,
                     shape.elements, shape.nodes, shape.attributes);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    Check(text, Vorn::XmlEncoding::Utf8, TIXML_ENCODING_UTF8);
    Check(text, Vorn::XmlEncoding::Default, TIXML_DEFAULT_ENCODING);
    return 0;
}
