// SPDX-License-Identifier: MIT
#include "config/CodePage.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

namespace Config {

namespace {

enum class Direction { ToCp949, FromCp949 };

#ifdef _WIN32

// One character at a time through the system's code page 949, by way of UTF-16, with no best fit: a character
// that CP949 has only something like is refused, not replaced.
class SystemConversion {
public:
    explicit SystemConversion(Direction direction) : m_direction(direction) {}
    bool Valid() const { return true; }

    // The bytes of `character` converted, at most `room` of them; 0 when the system refuses it.
    size_t Convert(std::string_view character, char* out, size_t room)
    {
        const bool toCp949 = m_direction == Direction::ToCp949;
        wchar_t units[2];
        const int unitCount = MultiByteToWideChar(toCp949 ? CP_UTF8 : 949, MB_ERR_INVALID_CHARS, character.data(),
                                                  static_cast<int>(character.size()), units, 2);
        // CP949 has no character beyond the Basic Multilingual Plane, and a pair of bytes is one character or none.
        if (unitCount <= 0 || (!toCp949 && unitCount != 1))
            return 0;
        BOOL usedDefault = FALSE;
        const int length =
            WideCharToMultiByte(toCp949 ? 949 : CP_UTF8, toCp949 ? WC_NO_BEST_FIT_CHARS : 0, units, unitCount, out,
                                static_cast<int>(room), nullptr, toCp949 ? &usedDefault : nullptr);
        return length <= 0 || usedDefault ? 0 : static_cast<size_t>(length);
    }

private:
    Direction m_direction;
};

#else

// One character at a time through iconv, which keeps no state between CP949's characters.
class SystemConversion {
public:
    explicit SystemConversion(Direction direction)
        : m_handle(direction == Direction::ToCp949 ? iconv_open("CP949", "UTF-8") : iconv_open("UTF-8", "CP949"))
    {}
    ~SystemConversion()
    {
        if (Valid())
            iconv_close(m_handle);
    }
    SystemConversion(const SystemConversion&) = delete;
    SystemConversion& operator=(const SystemConversion&) = delete;

    bool Valid() const { return m_handle != reinterpret_cast<iconv_t>(-1); }

    // The bytes of `character` converted, at most `room` of them; 0 when iconv refuses it or drops it.
    size_t Convert(std::string_view character, char* out, size_t room)
    {
        char* source = const_cast<char*>(character.data());
        size_t sourceLeft = character.size();
        char* target = out;
        size_t targetLeft = room;
        const size_t result = iconv(m_handle, &source, &sourceLeft, &target, &targetLeft);
        // Back to the initial state after a refusal.
        iconv(m_handle, nullptr, nullptr, nullptr, nullptr);
        return result == static_cast<size_t>(-1) || sourceLeft != 0 ? 0 : static_cast<size_t>(target - out);
    }

private:
    iconv_t m_handle;
};

#endif

// The system's conversion of single characters, each asked once and then kept in a table. CP949 keeps no state
// between characters, so a text converted character by character is what the system makes of the whole. Any
// thread may use it: an answer sits in one atomic word, and the system is asked under a lock.
class CharacterConverter {
public:
    // What one character converts to: up to three bytes, or nothing when the system refuses it or drops it. All
    // of it is one word, the size in its low byte and the bytes above it, so that a table slot holds it whole.
    class Answer {
    public:
        Answer() = default;
        Answer(size_t size, const char* bytes) : m_word(static_cast<uint32_t>(size))
        {
            for (size_t i = 0; i < size; ++i)
                m_word |= uint32_t{static_cast<unsigned char>(bytes[i])} << (8 * (i + 1));
        }
        explicit Answer(uint32_t word) : m_word(word) {}

        size_t Size() const { return m_word & 0xFF; }
        uint32_t Word() const { return m_word; }
        // Writes the bytes at `out`, which has room for three; the end of them.
        char* WriteTo(char* out) const
        {
            out[0] = static_cast<char>(m_word >> 8);
            out[1] = static_cast<char>(m_word >> 16);
            out[2] = static_cast<char>(m_word >> 24);
            return out + Size();
        }

    private:
        uint32_t m_word = 0;
    };

    // A table of `slots` answers, for characters the caller numbers from 0.
    CharacterConverter(Direction direction, size_t slots)
        : m_system(direction), m_answers(std::make_unique<std::atomic<uint32_t>[]>(slots))
    {
        for (size_t slot = 0; slot < slots; ++slot)
            m_answers[slot].store(kUnasked, std::memory_order_relaxed);
    }

    bool Valid() const { return m_system.Valid(); }

    // The answer for `character`, whose number in the table is `slot`.
    Answer Convert(size_t slot, std::string_view character)
    {
        const uint32_t word = m_answers[slot].load(std::memory_order_relaxed);
        if (word != kUnasked)
            return Answer(word);
        const Answer answer = Ask(character);
        m_answers[slot].store(answer.Word(), std::memory_order_relaxed);
        return answer;
    }

    // The answer for `character`, asked of the system every time.
    Answer Ask(std::string_view character)
    {
        char bytes[3];
        std::lock_guard lock(m_lock);
        return Answer(m_system.Convert(character, bytes, sizeof bytes), bytes);
    }

private:
    // No answer has this size.
    static constexpr uint32_t kUnasked = 0xFF;

    std::mutex m_lock;
    SystemConversion m_system;
    std::unique_ptr<std::atomic<uint32_t>[]> m_answers;
};

// The process's converters, made on first use and kept: opening a conversion and making a table cost more than
// converting a short list. Never destroyed, so that no conversion at exit finds them gone.
CharacterConverter& Encoding()
{
    // Every character of the Basic Multilingual Plane has its slot; CP949 has none beyond it.
    static auto* converter = new CharacterConverter(Direction::ToCp949, 0x10000);
    return *converter;
}

CharacterConverter& Decoding()
{
    // A slot for each pair of a byte above ASCII and the byte after it.
    static auto* converter = new CharacterConverter(Direction::FromCp949, 0x8000);
    return *converter;
}

// The length of the UTF-8 character at the front of `text`, and its code point; 0 when it is not valid.
inline size_t DecodeUtf8(std::string_view text, char32_t& codePoint)
{
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    if (text.empty())
        return 0;
    const unsigned char lead = byte(0);
    // Hangul and most other text beyond ASCII: three bytes.
    if ((lead & 0xF0) == 0xE0 && text.size() >= 3 && (byte(1) & 0xC0) == 0x80 && (byte(2) & 0xC0) == 0x80) {
        const char32_t c = static_cast<char32_t>((lead & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F));
        if (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF))
            return 0;
        codePoint = c;
        return 3;
    }
    size_t length;
    char32_t c;
    char32_t minimum;
    if (lead < 0x80)
        return codePoint = lead, 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2, c = lead & 0x1F, minimum = 0x80;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3, c = lead & 0x0F, minimum = 0x800;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4, c = lead & 0x07, minimum = 0x10000;
    else
        return 0;
    if (text.size() < length)
        return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (byte(i) & 0x3F);
    }
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    codePoint = c;
    return length;
}

// Text is read eight and sixteen bytes at a time below, its first byte in the lowest bits of a word.
static_assert(std::endian::native == std::endian::little);

// The length of the run of ASCII bytes at the front of `text`, looked at eight bytes at a time.
size_t AsciiPrefix(std::string_view text)
{
    size_t length = 0;
    for (uint64_t word; length + sizeof word <= text.size(); length += sizeof word) {
        std::memcpy(&word, text.data() + length, sizeof word);
        if (const uint64_t high = word & 0x8080808080808080u)
            return length + static_cast<size_t>(std::countr_zero(high)) / 8;
    }
    while (length < text.size() && static_cast<unsigned char>(text[length]) < 0x80)
        ++length;
    return length;
}

// Moves the run of ASCII at the front of `text`, the same in UTF-8 and CP949, to `out`; false when nothing follows.
bool CopyAscii(std::string_view& text, std::string& out)
{
    const size_t plain = AsciiPrefix(text);
    out.append(text.substr(0, plain));
    text.remove_prefix(plain);
    return !text.empty();
}

} // namespace

bool IsValidUtf8(std::string_view text)
{
    while (!text.empty()) {
        // Plain ASCII runs are the common case.
        text.remove_prefix(AsciiPrefix(text));
        if (text.empty())
            break;
        char32_t codePoint;
        const size_t length = DecodeUtf8(text, codePoint);
        if (length == 0)
            return false;
        text.remove_prefix(length);
    }
    return true;
}

namespace {

// The positions, one bit each, of the bytes among the 16 at `block` that a plain copy cannot take: bytes above
// ASCII, and with `escapeMarkup` the markup characters.
template <bool escapeMarkup> unsigned SpecialBytes(const char* block)
{
#if defined(__SSE2__)
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block));
    __m128i special = bytes; // the top bit of each byte
    if constexpr (escapeMarkup) {
        special = _mm_or_si128(special, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('&')));
        special = _mm_or_si128(special, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('<')));
        special = _mm_or_si128(special, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('"')));
    }
    return static_cast<unsigned>(_mm_movemask_epi8(special));
#else
    unsigned special = 0;
    for (unsigned i = 0; i < 16; ++i) {
        const auto byte = static_cast<unsigned char>(block[i]);
        if (byte >= 0x80 || (escapeMarkup && (byte == '&' || byte == '<' || byte == '"')))
            special |= 1u << i;
    }
    return special;
#endif
}

// The same for the eight bytes of `word`, as the top bit of each byte. Of the bits, only the lowest is sure: a
// byte just above a special one may be marked too.
template <bool escapeMarkup> uint64_t SpecialBytes(uint64_t word)
{
    constexpr uint64_t kLow = 0x0101010101010101u;
    constexpr uint64_t kHigh = 0x8080808080808080u;
    const auto zeroBytes = [](uint64_t x) { return (x - kLow) & ~x & kHigh; };
    uint64_t special = word & kHigh;
    if constexpr (escapeMarkup)
        special |= zeroBytes(word ^ (kLow * '&')) | zeroBytes(word ^ (kLow * '<')) | zeroBytes(word ^ (kLow * '"'));
    return special;
}

// The `size` bytes at `bytes`, fewer than eight, as the low bytes of a word, the rest zero: two loads that may
// overlap, as the same bytes land in the same places.
[[gnu::always_inline]] inline uint64_t LoadShort(const char* bytes, size_t size)
{
    const auto at = [&](size_t i) { return uint64_t{static_cast<unsigned char>(bytes[i])}; };
    if (size >= 4) {
        uint32_t low;
        uint32_t high;
        std::memcpy(&low, bytes, sizeof low);
        std::memcpy(&high, bytes + size - 4, sizeof high);
        return low | uint64_t{high} << (8 * (size - 4));
    }
    if (size == 0)
        return 0;
    return at(0) | at(size / 2) << (8 * (size / 2)) | at(size - 1) << (8 * (size - 1));
}

// Copies the bytes at `in` up to the first one SpecialBytes marks, or up to `end`, to `out`; `out` has room for
// 16 bytes beyond the copy.
template <bool escapeMarkup>
[[gnu::always_inline]] inline void CopyPlainRun(const char* start, const char*& in, const char* end, char*& out)
{
    const auto advance = [&](size_t plain) {
        in += plain;
        out += plain;
    };
    while (end - in >= 16) {
        std::memcpy(out, in, 16);
        if (const unsigned special = SpecialBytes<escapeMarkup>(in))
            return advance(static_cast<size_t>(std::countr_zero(special)));
        advance(16);
    }
    // The last few: eight, then the rest, from the eight bytes that end the text where it has that many.
    uint64_t word;
    if (end - in >= 8) {
        std::memcpy(&word, in, sizeof word);
        std::memcpy(out, &word, sizeof word);
        if (const uint64_t special = SpecialBytes<escapeMarkup>(word))
            return advance(static_cast<size_t>(std::countr_zero(special)) / 8);
        advance(8);
    }
    const auto left = static_cast<size_t>(end - in);
    if (end - start >= 8) {
        std::memcpy(&word, end - 8, sizeof word);
        word = left == 0 ? 0 : word >> (8 * (8 - left));
    } else {
        word = LoadShort(in, left);
    }
    std::memcpy(out, &word, sizeof word);
    // The byte after the last counts as special: zero bytes are not.
    const uint64_t special = SpecialBytes<escapeMarkup>(word) | uint64_t{0x80} << (8 * left);
    advance(static_cast<size_t>(std::countr_zero(special)) / 8);
}

// The rest of `text` from `in`, which is not plain: the entities and the characters beyond ASCII, and the plain
// runs between them. Out of line, so that text that is plain all through pays for none of its set-up.
template <bool escapeMarkup> [[gnu::noinline]] char* WriteSpecialRest(char* out, std::string_view text, const char* in)
{
    CharacterConverter& converter = Encoding();
    const bool converting = converter.Valid();
    const char* const end = text.data() + text.size();
    for (;;) {
        const auto byte = static_cast<unsigned char>(*in);
        if (byte < 0x80) {
            const std::string_view entity = byte == '&' ? "&amp;" : byte == '<' ? "&lt;" : "&quot;";
            std::memcpy(out, entity.data(), entity.size());
            out += entity.size();
            ++in;
        } else {
            // Characters beyond ASCII, as many as follow each other.
            do {
                const char* const character = in;
                char32_t codePoint = 0xFFFD;
                const size_t length = DecodeUtf8(std::string_view(in, static_cast<size_t>(end - in)), codePoint);
                in += length == 0 ? 1 : length;
                CharacterConverter::Answer answer;
                if (length != 0 && converting) {
                    const std::string_view bytes(character, length);
                    answer = codePoint < 0x10000 ? converter.Convert(codePoint, bytes) : converter.Ask(bytes);
                }
                if (answer.Size() != 0) {
                    out = answer.WriteTo(out);
                } else {
                    // A character CP949 does not have, a byte that is no character, or a character the system drops
                    // without a word (the tag characters): its reference instead, so that nothing is lost.
                    out += std::snprintf(out, sizeof "&#x10FFFF;", "&#x%X;", static_cast<unsigned>(codePoint));
                }
            } while (in != end && static_cast<unsigned char>(*in) >= 0x80);
        }
        CopyPlainRun<escapeMarkup>(text.data(), in, end, out);
        if (in == end)
            return out;
    }
}

// Most text is plain all through: that is copied here, and the rest handed on.
template <bool escapeMarkup> char* WriteConverted(char* out, std::string_view text)
{
    const char* in = text.data();
    CopyPlainRun<escapeMarkup>(text.data(), in, in + text.size(), out);
    return in == text.data() + text.size() ? out : WriteSpecialRest<escapeMarkup>(out, text, in);
}

template <bool escapeMarkup> void AppendConverted(std::string& out, std::string_view text)
{
    const size_t start = out.size();
    out.resize(start + Cp949Room(text.size()));
    char* const end = WriteConverted<escapeMarkup>(out.data() + start, text);
    out.resize(static_cast<size_t>(end - out.data()));
}

} // namespace

char* WriteCp949(char* out, std::string_view text)
{
    return WriteConverted<false>(out, text);
}

char* WriteEscapedCp949(char* out, std::string_view text)
{
    return WriteConverted<true>(out, text);
}

void AppendCp949(std::string& out, std::string_view text)
{
    AppendConverted<false>(out, text);
}

void AppendEscapedCp949(std::string& out, std::string_view text)
{
    AppendConverted<true>(out, text);
}

std::string Utf8ToCp949(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    AppendCp949(out, text);
    return out;
}

std::optional<std::string> Cp949ToUtf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 2);
    CharacterConverter& converter = Decoding();
    if (!converter.Valid())
        return std::nullopt;
    while (CopyAscii(bytes, out)) {
        // Every other character is two bytes, its first above ASCII and its second anywhere: the system takes no
        // byte above ASCII alone, so a pair it refuses, or a first byte at the end, is a fault of the file.
        if (bytes.size() < 2)
            return std::nullopt;
        const auto first = static_cast<unsigned char>(bytes[0]);
        const auto second = static_cast<unsigned char>(bytes[1]);
        const CharacterConverter::Answer answer = converter.Convert((first - 0x80u) << 8 | second, bytes.substr(0, 2));
        if (answer.Size() == 0)
            return std::nullopt;
        char converted[3];
        out.append(converted, static_cast<size_t>(answer.WriteTo(converted) - converted));
        bytes.remove_prefix(2);
    }
    return out;
}

} // namespace Config
