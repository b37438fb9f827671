// SPDX-License-Identifier: MIT
// The shape of a tree that TinyXML built, counted as the check before parsing counts it, so that the two can be held
// against each other.
#pragma once

#include "vorn/XmlLimits.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstddef>

namespace TestSupport {

// Adds the shape of what TinyXML built below `parent`, its elements at `level`, to `shape`.
inline void MeasureTree(const TiXmlNode& parent, size_t level, Vorn::XmlLimits& shape)
{
    for (const TiXmlNode* node = parent.FirstChild(); node; node = node->NextSibling()) {
        ++shape.nodes;
        const TiXmlElement* element = node->ToElement();
        if (!element)
            continue;
        ++shape.elements;
        shape.depth = std::max(shape.depth, level);
        size_t attributes = 0;
        for (const TiXmlAttribute* attribute = element->FirstAttribute(); attribute; attribute = attribute->Next())
            ++attributes;
        shape.nodes += attributes;
        shape.attributes = std::max(shape.attributes, attributes);
        MeasureTree(*element, level + 1, shape);
    }
}

} // namespace TestSupport
