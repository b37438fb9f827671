// SPDX-License-Identifier: MIT
// A check of a text before TinyXML parses it: its parser recurses once per open element and builds a node of a
// few hundred bytes for every element, attribute, text, comment and other markup, so without a bound a small
// hostile file could overflow the stack or take gigabytes.
#pragma once

#include <cstddef>

namespace Vorn {

struct XmlLimits {
    size_t depth = 0;      // levels of elements, one inside the other
    size_t elements = 0;   // elements in the whole document
    size_t nodes = 0;      // elements, attributes, texts, comments, declarations and unknown markup together
    size_t attributes = 0; // on one element: the parser compares each new one with all before it
};

// The encoding TinyXML is told to parse with.
enum class XmlEncoding {
    Utf8,    // TIXML_ENCODING_UTF8
    Default, // TIXML_DEFAULT_ENCODING: a byte-order mark or the document's declaration decides, legacy otherwise
};

// True when TinyXML parsing `text` (NUL-terminated, as its parser takes it) with `encoding` stays within `limits`
// and within the text. The text is read as TinyXML's parser reads it, so the content of CDATA sections, comments,
// declarations, DOCTYPEs and other "<!" or "<?" markup, quoted attribute values and character references count
// as nothing but the one node they are; where the parser gives up, so does the check. It stops at the first
// limit passed, so refusing a hostile text takes no longer than reading the limits' worth of it.
[[nodiscard]] bool FitsXmlLimits(const char* text, const XmlLimits& limits, XmlEncoding encoding);

} // namespace Vorn
