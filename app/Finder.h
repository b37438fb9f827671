// SPDX-License-Identifier: MIT
// Finding shortcuts by a few typed letters: one ranking for the quick window and the command line's --match.
#pragma once

#include "app/ShortcutEntry.h"

#include <cstddef>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

// What a text was found by, strongest first. A result never ranks above one of a stronger band; within a band
// more use ranks first, then the shorter name, then the list's order.
enum class FindBand {
    Exact,      // the name itself
    Prefix,     // the name starts with the text
    WordPrefix, // a word of the name starts with it
    Inside,     // the text is inside the name
    Initials,   // the text is the name's initial consonants
    Fuzzy,      // every character of the text, in order
    Elsewhere,  // the same, on the path or the parameters
};

struct FoundEntry {
    size_t position = 0; // in the entries the index was built from
    FindBand band = FindBand::Exact;
    // True when only the keys of the Korean keyboard matched, not the text's own characters: such a result ranks
    // below every result of its band found by the characters.
    bool byKeys = false;
    // The fuzzy score of the fuzzy band and of the path and parameters' band; 0 in the others.
    int score = 0;
};

class CFinder {
public:
    CFinder();
    ~CFinder();
    CFinder(CFinder&&) noexcept;
    CFinder& operator=(CFinder&&) noexcept;

    // Builds the index of `entries`, which must be built again after every change of the list.
    void Rebuild(std::span<const ShortcutEntry> entries);
    // The best `limit` entries for `text`, best first. `use` holds each entry's weight of use by position (empty:
    // none used). An empty text finds nothing.
    std::vector<FoundEntry> Find(std::string_view text, std::span<const double> use, size_t limit) const;

    // The bytes the index holds, for measuring it against the texts it was built from.
    size_t IndexBytes() const;

private:
    struct Index;
    std::unique_ptr<Index> m_index;
};
