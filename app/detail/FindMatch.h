// SPDX-License-Identifier: MIT
// How well one text holds a typed text: by its characters, by the keys of the Korean keyboard and by the initial
// consonants of its syllables. The finder's work for each entry.
#pragma once

#include "app/Finder.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Detail {

// A typed text ready to be matched.
struct FindQuery {
    std::u32string chars;  // in NFC, folded as names are compared, without the spaces at its ends
    std::u32string keys;   // the same as the Korean keyboard types it
    bool hangul = false;   // chars hold Hangul, so keys differ from them
    bool initials = false; // chars are initial consonants only (ㅋㅋㅇㅌ)
};

// Prepares `text`; false when it can find nothing: empty, spaces only, or longer than any field could hold.
bool PrepareQuery(std::string_view text, FindQuery& query);

// A text's characters as a set of bits, folded: a letter or a Korean key each a bit, the rest in a few. A text can
// only hold another's characters when its bits hold the other's, so most texts are passed over on one test.
// kHangulBit is set for a name that holds Hangul.
inline constexpr uint32_t kHangulBit = 1u << 31;
uint32_t NameBits(std::string_view name);
// The same for a path or parameters, where Hangul is matched by its characters only.
uint32_t FieldBits(std::string_view field);
// The bits a name must hold to match `query` in any way, and those a path or parameters must hold.
uint32_t NeededNameBits(const FindQuery& query);
uint32_t NeededFieldBits(const FindQuery& query);

struct NameMatch {
    FindBand band = FindBand::Exact;
    bool byKeys = false;
    int score = 0; // the fuzzy score, for the fuzzy band
};

// Matches one query against many texts, keeping its buffers from one text to the next.
class CMatcher {
public:
    explicit CMatcher(const FindQuery& query) : m_query(query) {}

    // The best band of a name in NFC, no weaker than `weakest`; `hangul` tells whether it holds Hangul. False when it
    // does not match so well.
    bool MatchName(std::string_view name, bool hangul, FindBand weakest, NameMatch& match);
    // The same for the name itself and names that begin with the text, by characters or keys alone: the cheap test
    // that finds the best bands without decoding the name.
    bool MatchNameStart(std::string_view name, bool hangul, NameMatch& match) const;
    // The fuzzy score of the query in a path or parameters; false when they do not hold it.
    bool MatchField(std::string_view field, int& score);

private:
    // The band and score of `pattern` in a decoded text; false when it does not hold the pattern in order.
    bool Classify(std::u32string_view original, std::u32string_view folded, std::u32string_view pattern,
                  FindBand weakest, NameMatch& match);
    void Decode(std::string_view text);

    const FindQuery& m_query;
    std::u32string m_original;
    std::u32string m_folded;
    std::u32string m_keys;
    std::u32string m_foldedKeys;
    std::u32string m_initials;
    std::vector<int16_t> m_bonus;
    std::vector<int32_t> m_scratch;
};

} // namespace Detail
