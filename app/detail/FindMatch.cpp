// SPDX-License-Identifier: MIT
#include "app/detail/FindMatch.h"

#include "app/NameOrder.h"
#include "app/ShortcutEntry.h"
#include "app/detail/FuzzyScore.h"
#include "app/detail/HangulKeys.h"
#include "app/detail/Nfc.h"

#include <algorithm>

namespace Detail {

namespace {

// Names are compared in the list's folding; Hangul has no case, so it skips the table.
char32_t Fold(char32_t c)
{
    // One character folds to one character, so a position in folded text is the same position in
    // the original. Classify depends on this when it looks for word starts.
    if (c < 0x80)
        return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
    if ((c >= 0xAC00 && c <= 0xD7A3) || (c >= 0x3131 && c <= 0x318E))
        return c;
    return FoldCase(c);
}

// Calls `each` with every character of UTF-8 `text`, folded, until it returns false.
template <typename Each> void ForEachFolded(std::string_view text, Each&& each)
{
    // NextCodePoint moves `pos` past what it read; when it fails, the rest of the text is left
    // out.
    for (size_t pos = 0; pos < text.size();) {
        const auto byte = static_cast<unsigned char>(text[pos]);
        char32_t c = byte;
        if (byte < 0x80) {
            ++pos;
        } else if (!NextCodePoint(text, pos, c)) {
            return;
        }
        if (!each(Fold(c)))
            return;
    }
}

// True when `text`'s folded characters hold `pattern`'s in order.
bool HoldsInOrder(std::string_view text, std::u32string_view pattern)
{
    // A greedy scan suffices to tell whether the order holds: "ac" is in "abc" but not in "cab".
    // The pattern must not be empty, which PrepareQuery guarantees; the scan stops as soon as p
    // reaches its end, so pattern[p] stays in range.
    size_t p = 0;
    ForEachFolded(text, [&](char32_t c) {
        if (c == pattern[p])
            ++p;
        return p < pattern.size();
    });
    return p == pattern.size();
}

// The same on the keys that type the text.
bool KeysHoldInOrder(std::string_view text, std::u32string_view keys)
{
    size_t p = 0;
    char32_t typed[kMaxKeysPerCharacter];
    ForEachFolded(text, [&](char32_t c) {
        // A character that is not Hangul stands for itself as a key, so mixed names can be
        // followed across both kinds.
        if (!IsHangul(c)) {
            if (c == keys[p])
                ++p;
            return p < keys.size();
        }
        const size_t count = KeysOf(c, typed);
        for (size_t i = 0; i < count; ++i) {
            // One syllable can supply several keys. The scan must end inside this loop once the
            // last key is found, or the next turn would read past `keys`.
            if (typed[i] == keys[p] && ++p == keys.size())
                return false;
        }
        return true;
    });
    return p == keys.size();
}

// The same on the initial consonants of the text's syllables.
bool InitialsHoldInOrder(std::string_view text, std::u32string_view consonants)
{
    size_t p = 0;
    ForEachFolded(text, [&](char32_t c) {
        if (InitialConsonant(c) == consonants[p])
            ++p;
        return p < consonants.size();
    });
    return p == consonants.size();
}

bool IsSpace(char32_t c)
{
    return c == ' ' || c == '\t' || c == 0x3000 || c == 0xA0;
}

// A key match only counts where it is stronger: in the same band, the characters win.
bool Stronger(const NameMatch& a, const NameMatch& b)
{
    // For example, a key match in a better band beats a character match, but in the same band it
    // loses whatever its score.
    return a.band != b.band ? a.band < b.band : (a.byKeys != b.byKeys ? !a.byKeys : a.score > b.score);
}

} // namespace

bool PrepareQuery(std::string_view text, FindQuery& query)
{
    query = {};
    // No field holds more than kMaxText bytes, nor more keys than twice as many: a longer text finds nothing, and
    // a pasted megabyte is not even decoded.
    constexpr size_t kMaxKeys = 2 * ShortcutEntry::kMaxText;
    // A code point takes at most four bytes in UTF-8, so this byte limit can be tested before
    // decoding. The exact limit on characters is tested after trimming.
    if (text.size() > 4 * kMaxKeys)
        return false;
    std::u32string chars;
    AppendNfc(text, chars);
    const auto first = std::find_if_not(chars.begin(), chars.end(), IsSpace);
    const auto last = std::find_if_not(chars.rbegin(), chars.rend(), IsSpace).base();
    // With nothing but spaces `first` is at the end and `last` at the beginning; with no
    // characters the two are equal. Both cases end here, so a prepared query holds at least one
    // character.
    if (first >= last || static_cast<size_t>(last - first) > kMaxKeys)
        return false;
    query.chars.assign(first, last);
    // Starts true and is cleared by the first character that is not an initial consonant: ㅋㅋ keeps
    // it, ㅋa does not.
    query.initials = true;
    for (char32_t& c : query.chars) {
        c = Fold(c);
        query.hangul = query.hangul || IsHangul(c);
        query.initials = query.initials && IsInitialConsonantJamo(c);
        AppendKeys(c, query.keys);
    }
    return true;
}

namespace {

// The layout of a set: bits 0 to 25 for the letters, 26 for digits, 27 for Hangul in fields, 28
// for other ASCII, 29 and 30 for the rest, and 31 for kHangulBit.
constexpr uint32_t kDigitBit = 1u << 26;
constexpr uint32_t kHangulCharacterBit = 1u << 27;
constexpr uint32_t kAsciiOtherBit = 1u << 28;
constexpr uint32_t kOtherBase = 29; // two bits for every other character

uint32_t CharacterBit(char32_t c)
{
    if (c >= 'a' && c <= 'z')
        return 1u << (c - 'a');
    if (c >= '0' && c <= '9')
        return kDigitBit;
    if (c < 0x80)
        return kAsciiOtherBit;
    // The lowest bit of the code picks bit 29 or 30: é (U+00E9) is odd and gets bit 30. Bit 31
    // stays free.
    return 1u << (kOtherBase + (c & 1));
}

// The bits of `c` as keys: a Hangul character gives its keys' letters.
uint32_t KeyBits(char32_t c)
{
    if (!IsHangul(c))
        return CharacterBit(c);
    char32_t keys[kMaxKeysPerCharacter];
    uint32_t bits = 0;
    for (size_t i = 0, count = KeysOf(c, keys); i < count; ++i)
        bits |= CharacterBit(keys[i]);
    return bits;
}

} // namespace

uint32_t NameBits(std::string_view name)
{
    uint32_t bits = 0;
    ForEachFolded(name, [&](char32_t c) {
        // Hangul is entered by its keys, so a text typed in Latin letters can pass the test
        // against a Korean name. NeededNameBits does not ask for kHangulBit; it only tells the
        // matcher that keys are worth trying.
        bits |= KeyBits(c) | (IsHangul(c) ? kHangulBit : 0);
        return true;
    });
    return bits;
}

uint32_t FieldBits(std::string_view field)
{
    uint32_t bits = 0;
    ForEachFolded(field, [&](char32_t c) {
        bits |= IsHangul(c) ? kHangulCharacterBit : CharacterBit(c);
        return true;
    });
    return bits;
}

uint32_t NeededNameBits(const FindQuery& query)
{
    // Every way of matching a name holds the text's keys in order: its characters, and its initial consonants,
    // are typed with those keys.
    uint32_t bits = 0;
    // For "ab1" the bits 0, 1 and 26 are needed, so "cab" is skipped for want of a digit. Passing
    // proves nothing about order or number: "1ba" passes too and is left to the matcher.
    for (const char32_t key : query.keys)
        bits |= CharacterBit(key);
    return bits;
}

uint32_t NeededFieldBits(const FindQuery& query)
{
    uint32_t bits = 0;
    // Must map characters exactly as FieldBits does, or fields that match would be skipped.
    for (const char32_t c : query.chars)
        bits |= IsHangul(c) ? kHangulCharacterBit : CharacterBit(c);
    return bits;
}

void CMatcher::Decode(std::string_view text)
{
    // Fills m_original and m_folded with equal lengths, replacing the text decoded before. The
    // original is kept because case marks word starts.
    m_original.clear();
    for (size_t pos = 0; pos < text.size();) {
        char32_t c = 0;
        if (!NextCodePoint(text, pos, c))
            break;
        m_original.push_back(c);
    }
    m_folded.resize(m_original.size());
    std::transform(m_original.begin(), m_original.end(), m_folded.begin(), Fold);
}

bool CMatcher::Classify(std::u32string_view original, std::u32string_view folded, std::u32string_view pattern,
                        FindBand weakest, NameMatch& match)
{
    // The tests run from the strongest band down, and only the fuzzy one gives a score; the others
    // leave it at 0. `weakest` is used just to spare the fuzzy scoring, the costly step.
    match.score = 0;
    if (folded == pattern) {
        match.band = FindBand::Exact;
        return true;
    }
    if (folded.starts_with(pattern)) {
        match.band = FindBand::Prefix;
        return true;
    }
    size_t at = folded.find(pattern);
    if (at != std::u32string_view::npos) {
        match.band = FindBand::Inside;
        // Later occurrences can be better than the first. For "fo" in "xfo foo" the one at 1 is
        // inside a word, but the one at 4 follows a space and gives WordPrefix.
        for (; at != std::u32string_view::npos; at = folded.find(pattern, at + 1)) {
            if (IsWordStart(original, at)) {
                match.band = FindBand::WordPrefix;
                break;
            }
        }
        return true;
    }
    if (weakest < FindBand::Fuzzy)
        return false;
    // The bonuses need the original, since a change from lower to upper case is lost in the folded
    // text.
    ComputeBonuses(original, m_bonus);
    match.score = FuzzyScore(folded, m_bonus, pattern, m_scratch);
    match.band = FindBand::Fuzzy;
    return match.score >= 0;
}

bool CMatcher::MatchName(std::string_view name, bool hangul, FindBand weakest, NameMatch& match)
{
    // These scans work on the UTF-8 directly, so a name that cannot match is dropped before it is
    // decoded. Without Hangul on either side the keys equal the characters, and the key scan is
    // skipped.
    const bool byChars = HoldsInOrder(name, m_query.chars);
    const bool byKeys = (hangul || m_query.hangul) && KeysHoldInOrder(name, m_query.keys);
    const bool byInitials =
        hangul && m_query.initials && weakest >= FindBand::Initials && InitialsHoldInOrder(name, m_query.chars);
    if (!byChars && !byKeys && !byInitials)
        return false;
    Decode(name);

    bool found = false;
    if (byChars)
        found = Classify(m_original, m_folded, m_query.chars, weakest, match);
    // Initials are tried only where they can improve on the band found by characters.
    if (byInitials && (!found || match.band > FindBand::Initials)) {
        m_initials.clear();
        for (const char32_t c : m_original) {
            // Characters without an initial consonant are dropped, so syllables on both sides of a
            // space become neighbours: 카카오 톡 gives ㅋㅋㅇㅌ.
            if (const char32_t initial = InitialConsonant(c); initial != 0)
                m_initials.push_back(initial);
        }
        // The consonants must stand together here, although the scan above let gaps through: ㅋㅇ is
        // found in ㅋㅋㅇㅌ, ㅋㅌ is not.
        if (m_initials.find(m_query.chars) != std::u32string::npos) {
            match = {FindBand::Initials, false, 0};
            found = true;
        }
    }
    // Nothing by keys can beat an exact match by characters.
    if (byKeys && (!found || match.band > FindBand::Exact)) {
        m_keys.clear();
        for (const char32_t c : m_original)
            AppendKeys(c, m_keys);
        // The keys are made from the original characters and folded afterwards, so m_keys still
        // shows case to the word start test.
        m_foldedKeys.resize(m_keys.size());
        std::transform(m_keys.begin(), m_keys.end(), m_foldedKeys.begin(), Fold);
        // Kept apart from `match`, since Classify writes to its result even when it fails or finds
        // something weaker.
        NameMatch keyed;
        if (Classify(m_keys, m_foldedKeys, m_query.keys, weakest, keyed)) {
            keyed.byKeys = true;
            if (!found || Stronger(keyed, match)) {
                match = keyed;
                found = true;
            }
        }
    }
    return found;
}

bool CMatcher::MatchNameStart(std::string_view name, bool hangul, NameMatch& match) const
{
    // How far `pattern` goes along a text; whole: it is a prefix, and more text after it makes it no exact match.
    const auto along = [](std::u32string_view pattern, size_t& p, bool& more, char32_t c) {
        // The end of the pattern is tested first: any character arriving after it means the name
        // goes on.
        if (p == pattern.size()) {
            more = true;
            return false;
        }
        if (c != pattern[p])
            return false;
        ++p;
        return true;
    };
    const std::u32string_view chars = m_query.chars;
    size_t p = 0;
    bool more = false;
    ForEachFolded(name, [&](char32_t c) { return along(chars, p, more, c); });
    // For "ab", the name "ab" leaves `more` false and is exact, "abc" sets it and is a prefix, and
    // "axb" stops with p at 1 and fails.
    if (p == chars.size()) {
        match = {more ? FindBand::Prefix : FindBand::Exact, false, 0};
        return true;
    }
    if (!hangul && !m_query.hangul)
        return false;
    const std::u32string_view keys = m_query.keys;
    p = 0;
    more = false;
    char32_t typed[kMaxKeysPerCharacter];
    // The pattern may end among the keys of one syllable. The remaining keys then set `more`, so 하
    // is a prefix of 한 by keys though not by characters.
    ForEachFolded(name, [&](char32_t c) {
        const size_t count = KeysOf(c, typed);
        for (size_t i = 0; i < count; ++i) {
            if (!along(keys, p, more, typed[i]))
                return false;
        }
        return true;
    });
    if (p < keys.size())
        return false;
    match = {more ? FindBand::Prefix : FindBand::Exact, true, 0};
    return true;
}

bool CMatcher::MatchField(std::string_view field, int& score)
{
    // The scan in UTF-8 avoids decoding fields that cannot match. `score` is left untouched in
    // this case.
    if (field.empty() || !HoldsInOrder(field, m_query.chars))
        return false;
    Decode(field);
    ComputeBonuses(m_original, m_bonus);
    // Paths and parameters get a fuzzy score by characters alone; there is no trial by keys or
    // initials.
    score = FuzzyScore(m_folded, m_bonus, m_query.chars, m_scratch);
    return score >= 0;
}

} // namespace Detail
