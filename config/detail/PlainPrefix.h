// SPDX-License-Identifier: MIT
// The search for the first byte of a text that a conversion cannot take over as it is, sixteen bytes at a time
// where the processor has SSE2 and a word of eight at a time otherwise and for the tail. Inline, as it runs once
// for every run of plain text that the list file's writer and reader meet.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Config::detail {

// Which bytes end a plain run: those above ASCII; those and the markup characters & < and "; or the markup
// characters and NUL alone, for text in any ASCII-compatible encoding.
enum class PlainUntil { NonAscii, NonAsciiOrMarkup, MarkupOrNul };

// The length of the run of plain bytes at the front of `text`; reads no byte outside it. Given `out`, it copies
// the run there as it searches, blocks at a time, and with it maybe some of the bytes of `text` that follow the
// run, never more: `out` has room for text.size() bytes.
template <PlainUntil until, typename Out = std::nullptr_t>
[[gnu::always_inline]] inline size_t PlainPrefix(std::string_view text, Out out = nullptr)
{
    constexpr bool kNonAscii = until != PlainUntil::MarkupOrNul;
    constexpr bool kMarkup = until != PlainUntil::NonAscii;
    constexpr bool kNul = until == PlainUntil::MarkupOrNul;
    constexpr bool kCopy = std::is_same_v<Out, char*>;
    static_assert(kCopy || std::is_same_v<Out, std::nullptr_t>);
    // Words are read with the text's first byte in their lowest bits.
    static_assert(std::endian::native == std::endian::little);
    const char* const data = text.data();
    const size_t size = text.size();
    size_t at = 0;
#if defined(__SSE2__)
    for (; size - at >= 16; at += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
        if constexpr (kCopy)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at), bytes);
        __m128i special = kNonAscii ? bytes : _mm_setzero_si128(); // the top bit of each byte
        if constexpr (kNul)
            special = _mm_or_si128(special, _mm_cmpeq_epi8(bytes, _mm_setzero_si128()));
        if constexpr (kMarkup) {
            special = _mm_or_si128(special, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('&')));
            special = _mm_or_si128(special, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('<')));
            special = _mm_or_si128(special, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('"')));
        }
        if (const auto mask = static_cast<unsigned>(_mm_movemask_epi8(special)))
            return at + static_cast<size_t>(std::countr_zero(mask));
    }
#endif
    // The top bit of each byte of `word` that is not plain. Of the bits, only the lowest is sure: the borrow of
    // the subtraction may mark a byte just above a marked one too.
    const auto specialBytes = [](uint64_t word) {
        constexpr uint64_t kLow = 0x0101010101010101u;
        constexpr uint64_t kHigh = 0x8080808080808080u;
        const auto zeroBytes = [](uint64_t x) { return (x - kLow) & ~x & kHigh; };
        uint64_t special = kNonAscii ? word & kHigh : 0;
        if constexpr (kNul)
            special |= zeroBytes(word);
        if constexpr (kMarkup)
            special |= zeroBytes(word ^ (kLow * '&')) | zeroBytes(word ^ (kLow * '<')) | zeroBytes(word ^ (kLow * '"'));
        return special;
    };
    uint64_t word;
    for (; size - at >= 8; at += 8) {
        std::memcpy(&word, data + at, sizeof word);
        if constexpr (kCopy)
            std::memcpy(out + at, &word, sizeof word);
        if (const uint64_t special = specialBytes(word))
            return at + static_cast<size_t>(std::countr_zero(special)) / 8;
    }
    // The last few as the low bytes of a word, the rest zero: plain, or where NUL ends a run, special only past the
    // text's bytes, where the run ends anyway.
    const size_t left = size - at;
    if (left == 0) {
        word = 0;
    } else if (at != 0) {
        // The eight bytes that end the text: those before the last few are plain and copied already.
        std::memcpy(&word, data + size - 8, sizeof word);
        if constexpr (kCopy)
            std::memcpy(out + size - 8, &word, sizeof word);
        word >>= 8 * (8 - left);
    } else {
        // Loads that may overlap, as the same bytes land in the same places, and stores likewise.
        if (left >= 4) {
            uint32_t low;
            uint32_t high;
            std::memcpy(&low, data, sizeof low);
            std::memcpy(&high, data + left - 4, sizeof high);
            if constexpr (kCopy) {
                std::memcpy(out, &low, sizeof low);
                std::memcpy(out + left - 4, &high, sizeof high);
            }
            word = low | uint64_t{high} << (8 * (left - 4));
        } else {
            const size_t middle = left / 2;
            if constexpr (kCopy) {
                out[0] = data[0];
                out[middle] = data[middle];
                out[left - 1] = data[left - 1];
            }
            const auto byteAt = [&](size_t i) { return uint64_t{static_cast<unsigned char>(data[i])}; };
            word = byteAt(0) | byteAt(middle) << (8 * middle) | byteAt(left - 1) << (8 * (left - 1));
        }
    }
    // The byte after the last counts as special, so that a plain tail ends there.
    const uint64_t special = specialBytes(word) | uint64_t{0x80} << (8 * left);
    return at + static_cast<size_t>(std::countr_zero(special)) / 8;
}

} // namespace Config::detail
