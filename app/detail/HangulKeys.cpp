// SPDX-License-Identifier: MIT
#include "app/detail/HangulKeys.h"

#include <cstdint>
#include <vector>

namespace Detail {

namespace {

constexpr char32_t kSyllableBase = 0xAC00;
constexpr char32_t kSyllableLast = 0xD7A3;
constexpr char32_t kJamoBase = 0x3131;       // ㄱ
constexpr char32_t kJamoLast = 0x3163;       // ㅣ
constexpr char32_t kFirstVowelJamo = 0x314F; // ㅏ
constexpr int kVowels = 21;
constexpr int kFinals = 28;

// The keys of each compatibility jamo from ㄱ to ㅣ; shifted keys (ㄲ is Shift+R) in lower case, as names are
// compared without case.
constexpr const char* kJamoKeys[] = {
    "r",  "r",  "rt", "s", "sw", "sg", "e", "e", "f", "fr", "fa", "fq", "ft", "fx", "fv",
    "fg", "a",  "q",  "q", "qt", "t",  "t", "d", "w", "w",  "c",  "z",  "x",  "v",  "g", // consonants ㄱ..ㅎ
    "k",  "o",  "i",  "o", "j",  "p",  "u", "p", "h", "hk", "ho", "hl", "y",  "n",  "nj",
    "np", "nl", "b",  "m", "ml", "l", // vowels ㅏ..ㅣ
};

// A syllable's initial consonants, vowels and final consonants as compatibility jamo (0: no final).
constexpr char32_t kInitialJamo[] = {0x3131, 0x3132, 0x3134, 0x3137, 0x3138, 0x3139, 0x3141, 0x3142, 0x3143, 0x3145,
                                     0x3146, 0x3147, 0x3148, 0x3149, 0x314A, 0x314B, 0x314C, 0x314D, 0x314E};
constexpr char32_t kFinalJamo[] = {0,      0x3131, 0x3132, 0x3133, 0x3134, 0x3135, 0x3136, 0x3137, 0x3139, 0x313A,
                                   0x313B, 0x313C, 0x313D, 0x313E, 0x313F, 0x3140, 0x3141, 0x3142, 0x3144, 0x3145,
                                   0x3146, 0x3147, 0x3148, 0x314A, 0x314B, 0x314C, 0x314D, 0x314E};

void AppendJamoKeys(char32_t jamo, char32_t* keys, size_t& count)
{
    for (const char* key = kJamoKeys[jamo - kJamoBase]; *key; ++key)
        keys[count++] = static_cast<char32_t>(*key);
}

bool IsSyllable(char32_t c)
{
    return c >= kSyllableBase && c <= kSyllableLast;
}

// The keys of `c` worked out from its jamo.
size_t ComposeKeys(char32_t c, char32_t (&keys)[kMaxKeysPerCharacter])
{
    size_t count = 0;
    if (IsSyllable(c)) {
        const int index = static_cast<int>(c - kSyllableBase);
        AppendJamoKeys(kInitialJamo[index / (kVowels * kFinals)], keys, count);
        AppendJamoKeys(kFirstVowelJamo + static_cast<char32_t>(index % (kVowels * kFinals) / kFinals), keys, count);
        if (const char32_t final = kFinalJamo[index % kFinals]; final != 0)
            AppendJamoKeys(final, keys, count);
    } else if (c >= kJamoBase && c <= kJamoLast) {
        AppendJamoKeys(c, keys, count);
    } else {
        keys[count++] = c;
    }
    return count;
}

// Every syllable's keys, packed a byte each above a byte that counts them: made once, looked up in the hot loop.
const std::vector<uint64_t>& SyllableKeys()
{
    static const std::vector<uint64_t> table = [] {
        std::vector<uint64_t> packed(kSyllableLast - kSyllableBase + 1);
        char32_t keys[kMaxKeysPerCharacter];
        for (char32_t c = kSyllableBase; c <= kSyllableLast; ++c) {
            const size_t count = ComposeKeys(c, keys);
            uint64_t value = count;
            for (size_t i = 0; i < count; ++i)
                value |= static_cast<uint64_t>(keys[i]) << (8 * (i + 1));
            packed[c - kSyllableBase] = value;
        }
        return packed;
    }();
    return table;
}

} // namespace

bool IsHangul(char32_t c)
{
    return IsSyllable(c) || (c >= kJamoBase && c <= kJamoLast);
}

size_t KeysOf(char32_t c, char32_t (&keys)[kMaxKeysPerCharacter])
{
    if (IsSyllable(c)) {
        const uint64_t packed = SyllableKeys()[c - kSyllableBase];
        const size_t count = packed & 0xFF;
        for (size_t i = 0; i < count; ++i)
            keys[i] = static_cast<char32_t>((packed >> (8 * (i + 1))) & 0xFF);
        return count;
    }
    return ComposeKeys(c, keys);
}

void AppendKeys(char32_t c, std::u32string& out)
{
    char32_t keys[kMaxKeysPerCharacter];
    out.append(keys, KeysOf(c, keys));
}

char32_t InitialConsonant(char32_t c)
{
    return IsSyllable(c) ? kInitialJamo[(c - kSyllableBase) / (kVowels * kFinals)] : 0;
}

bool IsInitialConsonantJamo(char32_t c)
{
    for (const char32_t initial : kInitialJamo) {
        if (initial == c)
            return true;
    }
    return false;
}

} // namespace Detail
