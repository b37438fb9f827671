// SPDX-License-Identifier: MIT
// The finder's index of a list: its names in NFC read one after the other with a set of character bits each, and the
// paths and parameters that entries share held once; and the search over it that ranks what it finds.
#pragma once

#include "app/Finder.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Detail {

class CFindIndex {
public:
    void Build(std::span<const ShortcutEntry> entries);
    // See CFinder::Find.
    std::vector<FoundEntry> Find(std::string_view text, std::span<const double> use, size_t limit) const;
    size_t Bytes() const;

private:
    // A path or parameters that entries share is held once: lists repeat them.
    struct Field {
        uint32_t offset = 0;
        uint16_t bytes = 0;
        uint32_t bits = 0;
    };

    std::string_view Text(const Field& field) const { return {m_fieldText.data() + field.offset, field.bytes}; }

    std::string m_names;                 // every name in NFC, one after the other
    std::vector<uint16_t> m_nameLengths; // the bytes of each
    std::vector<uint32_t> m_nameBits;    // NameBits of each name
    std::vector<uint32_t> m_pathIds;     // each entry's path and parameters in m_fields
    std::vector<uint32_t> m_parameterIds;
    std::string m_fieldText;
    std::vector<Field> m_fields;
};

} // namespace Detail
