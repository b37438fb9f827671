// SPDX-License-Identifier: MIT
#include "vorn/XmlText.h"

#include <tinyxml.h>

namespace Vorn {

// Replaces the null that TinyXML returns for a missing attribute with an empty string.
const char* GetAttributeText(const TiXmlElement& element, const char* name)
{
    const char* value = element.Attribute(name);
    return value ? value : "";
}

} // namespace Vorn
