// SPDX-License-Identifier: MIT
#include "app/detail/Nfc.h"

#include "app/NameOrder.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace Detail {

namespace {

// Turns UTF-8 text into canonically composed code points by decoding it, splitting each code point
// into its parts, sorting the marks and joining the parts again. AppendNfc drives this and stops
// after decoding when nothing in the text can compose or decompose; MayChangeInNfc makes the same
// test without output, and AppendUtf8 goes back to bytes. Hangul syllables are worked out by
// arithmetic before the tables are asked. The three tables are searched by binary search, so their
// rows must stay sorted by their keys.
struct Decomposition {
    char32_t from;
    char32_t first;
    char32_t second; // 0 for a single code point
};

// Rows are sorted by `first`, then by `second`, the order that the search in Compose relies on.
struct Composition {
    char32_t first;
    char32_t second;
    char32_t composite;
};

// A code point without a row has class 0, which makes it a starter: marks attach to it and never
// move across it.
struct CombiningClass {
    char32_t code;
    char32_t value;
};

constexpr Decomposition kDecompositions[] = {
#include "app/detail/CanonicalDecomposition.inc"
};
constexpr Composition kCompositions[] = {
#include "app/detail/CanonicalComposition.inc"
};
constexpr CombiningClass kCombiningClasses[] = {
#include "app/detail/CombiningClass.inc"
};

constexpr char32_t kSyllableBase = 0xAC00;
constexpr char32_t kInitialBase = 0x1100;
constexpr char32_t kVowelBase = 0x1161;
// One below the first final consonant, so that index 0 stands for no final and 1 to 27 are added
// directly.
constexpr char32_t kFinalBase = 0x11A7;
constexpr char32_t kInitials = 19;
constexpr char32_t kVowels = 21;
constexpr char32_t kFinals = 28;
// 19 * 21 * 28 = 11172 syllables, which puts the last one at U+D7A3.
constexpr char32_t kSyllables = kInitials * kVowels * kFinals;

// Below the first code point with a decomposition, a combining class or a part in a composition.
constexpr char32_t kFirstNormalizing = 0xC0;

bool IsSyllable(char32_t c)
{
    return c >= kSyllableBase && c < kSyllableBase + kSyllables;
}

unsigned ClassOf(char32_t c)
{
    // No code point below U+0300 has a combining class other than 0, so Latin letters skip the
    // search.
    if (c < 0x300)
        return 0;
    const auto found = std::lower_bound(std::begin(kCombiningClasses), std::end(kCombiningClasses), c,
                                        [](const CombiningClass& row, char32_t key) { return row.code < key; });
    // The search gives the first row not below `c`, which may belong to a later code point.
    return found != std::end(kCombiningClasses) && found->code == c ? static_cast<unsigned>(found->value) : 0;
}

void Decompose(char32_t c, std::u32string& out)
{
    if (IsSyllable(c)) {
        // 한 (U+D55C) has index 10588: 10588 / 588 = 18 and the remainder 4 give U+1112, U+1161
        // and, as 4 % 28 is not 0, U+11AB.
        const char32_t index = c - kSyllableBase;
        out.push_back(kInitialBase + index / (kVowels * kFinals));
        out.push_back(kVowelBase + index % (kVowels * kFinals) / kFinals);
        if (index % kFinals != 0)
            out.push_back(kFinalBase + index % kFinals);
        return;
    }
    if (c >= kFirstNormalizing) {
        const auto found = std::lower_bound(std::begin(kDecompositions), std::end(kDecompositions), c,
                                            [](const Decomposition& row, char32_t key) { return row.from < key; });
        if (found != std::end(kDecompositions) && found->from == c) {
            // A part can have a row of its own: U+1EA5 splits into U+00E2 and U+0301, and U+00E2
            // again into a and U+0302.
            Decompose(found->first, out);
            if (found->second != 0)
                Decompose(found->second, out);
            return;
        }
    }
    out.push_back(c);
}

// The code point that `first` and `second` compose to; 0 when they do not.
char32_t Compose(char32_t first, char32_t second)
{
    // Initial and vowel make a syllable without a final: U+1112 and U+1161 give 18 * 21 * 28 =
    // 10584, so U+D558.
    if (first >= kInitialBase && first < kInitialBase + kInitials && second >= kVowelBase &&
        second < kVowelBase + kVowels)
        return kSyllableBase + ((first - kInitialBase) * kVowels + (second - kVowelBase)) * kFinals;
    // Only a syllable that has no final yet takes one: U+D558 and U+11AB give U+D55C.
    if (IsSyllable(first) && (first - kSyllableBase) % kFinals == 0 && second > kFinalBase &&
        second < kFinalBase + kFinals)
        return first + (second - kFinalBase);
    const auto found =
        std::lower_bound(std::begin(kCompositions), std::end(kCompositions), std::pair(first, second),
                         [](const Composition& row, const std::pair<char32_t, char32_t>& key) {
                             return row.first != key.first ? row.first < key.first : row.second < key.second;
                         });
    return found != std::end(kCompositions) && found->first == first && found->second == second ? found->composite : 0;
}

// Puts the marks of each run in canonical order, then composes each starter with what follows it.
void ComposeFrom(std::u32string& text, size_t start)
{
    for (size_t i = start; i < text.size();) {
        size_t end = i;
        while (end < text.size() && ClassOf(text[end]) != 0)
            ++end;
        // The sort has to be stable, as the order of marks of equal class carries meaning. After
        // a, U+0301 (class 230) and U+0323 (220) change places.
        if (end - i > 1)
            std::stable_sort(text.begin() + static_cast<std::ptrdiff_t>(i),
                             text.begin() + static_cast<std::ptrdiff_t>(end),
                             [](char32_t a, char32_t b) { return ClassOf(a) < ClassOf(b); });
        i = end == i ? i + 1 : end;
    }
    // The text is compacted in place: `write` never gets ahead of `read`, as each character read
    // is either stored once or merged into its starter.
    size_t write = start;
    size_t starter = SIZE_MAX;
    unsigned lastClass = 0;
    for (size_t read = start; read < text.size(); ++read) {
        const char32_t c = text[read];
        const unsigned cls = ClassOf(c);
        // A character reaches the starter if it directly follows it or if the last mark kept
        // between them has a lower class. In a, U+0327 (202), U+0301 (230) the acute still joins
        // the a, while U+0327 stays behind it.
        const bool blocked = starter == SIZE_MAX || (write != starter + 1 && (lastClass == 0 || lastClass >= cls));
        if (!blocked) {
            if (const char32_t composite = Compose(text[starter], c); composite != 0) {
                text[starter] = composite;
                continue;
            }
        }
        if (cls == 0) {
            starter = write;
            lastClass = 0;
        } else {
            lastClass = cls;
        }
        text[write++] = c;
    }
    text.resize(write);
}

} // namespace

bool MayChangeInNfc(std::string_view text)
{
    for (size_t pos = 0; pos < text.size();) {
        if (static_cast<unsigned char>(text[pos]) < 0x80) {
            ++pos;
            continue;
        }
        char32_t c = 0;
        // A character cut off at the end counts as a change, because AppendNfc leaves it out.
        if (!NextCodePoint(text, pos, c))
            return true;
        if (c >= kFirstNormalizing && !IsSyllable(c))
            return true;
    }
    return false;
}

void AppendNfc(std::string_view text, std::u32string& out)
{
    // What `out` held before stays untouched and is not composed with the new text.
    const size_t start = out.size();
    bool plain = true;
    for (size_t pos = 0; pos < text.size();) {
        char32_t c = 0;
        if (!NextCodePoint(text, pos, c))
            break;
        // Text without marks or jamo is in NFC already, Hangul syllables included.
        if (c >= kFirstNormalizing && !IsSyllable(c))
            plain = false;
        out.push_back(c);
    }
    if (plain)
        return;
    std::u32string decomposed;
    decomposed.reserve(out.size() - start);
    for (size_t i = start; i < out.size(); ++i)
        Decompose(out[i], decomposed);
    out.resize(start);
    out += decomposed;
    ComposeFrom(out, start);
}

void AppendUtf8(std::u32string_view text, std::string& out)
{
    for (const char32_t c : text) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            // 가 (U+AC00) becomes EA B0 80.
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < kInvalidByteBase) {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(c - kInvalidByteBase));
        }
    }
}

} // namespace Detail
