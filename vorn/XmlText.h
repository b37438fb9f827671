// SPDX-License-Identifier: MIT
// Reading texts out of parsed XML elements.
#pragma once

class TiXmlElement;

namespace Vorn {

// The attribute's value as the parser decoded it; the empty text when the element has none of that name.
// The pointer lives as long as the element's document.
const char* GetAttributeText(const TiXmlElement& element, const char* name);

} // namespace Vorn
