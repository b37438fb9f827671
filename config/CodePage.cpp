// SPDX-License-Identifier: MIT
#include "config/CodePage.h"

#include "config/detail/PlainPrefix.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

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

    // The answer for `character`, asked of the system every time. Out of line: it is asked once per character.
    [[gnu::noinline]] Answer Ask(std::string_view character)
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

// "&#x...;" for `codePoint` at `out`; the end of it. Out of line, as few characters need it.
[[gnu::noinline]] char* WriteReference(char* out, char32_t codePoint)
{
    char reference[sizeof "&#x10FFFF;"];
    const int size = std::snprintf(reference, sizeof reference, "&#x%X;", static_cast<unsigned>(codePoint));
    std::memcpy(out, reference, static_cast<size_t>(size));
    return out + size;
}

// Moves the run of ASCII at the front of `text`, the same in UTF-8 and CP949, to `out`; false when nothing follows.
bool CopyAscii(std::string_view& text, std::string& out)
{
    const size_t plain = detail::PlainPrefix<detail::PlainUntil::NonAscii>(text);
    out.append(text.substr(0, plain));
    text.remove_prefix(plain);
    return !text.empty();
}

} // namespace

bool IsValidUtf8(std::string_view text)
{
    while (!text.empty()) {
        // Plain ASCII runs are the common case.
        text.remove_prefix(detail::PlainPrefix<detail::PlainUntil::NonAscii>(text));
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

// What the UTF-8 character at the front of [in, end), which is not ASCII, is in CP949; `in` moves past it. An
// answer without bytes for a character CP949 does not have, a byte that is no character, or a character the system
// drops without a word (the tag characters): its reference, for `codePoint`, stands for it then, so that nothing is
// lost.
[[gnu::always_inline]] inline CharacterConverter::Answer NextNonAscii(CharacterConverter& converter, const char*& in,
                                                                      const char* end, char32_t& codePoint)
{
    const char* const character = in;
    codePoint = 0xFFFD;
    const size_t length = DecodeUtf8(std::string_view(in, static_cast<size_t>(end - in)), codePoint);
    in += length == 0 ? 1 : length;
    if (length == 0 || !converter.Valid())
        return {};
    const std::string_view bytes(character, length);
    return codePoint < 0x10000 ? converter.Convert(codePoint, bytes) : converter.Ask(bytes);
}

// The size of the reference WriteReference writes. Out of line, as few characters need it.
[[gnu::noinline]] size_t ReferenceSize(char32_t codePoint)
{
    char reference[sizeof "&#x10FFFF;"];
    return static_cast<size_t>(WriteReference(reference, codePoint) - reference);
}

// The CP949 size of the non-ASCII run at the front of `text`, which is taken off it. Out of line, so that text that
// is ASCII all through pays for none of its set-up.
[[gnu::noinline]] size_t NonAsciiCp949Size(std::string_view& text)
{
    CharacterConverter& converter = Encoding();
    const char* in = text.data();
    const char* const end = in + text.size();
    size_t size = 0;
    do {
        char32_t codePoint;
        const CharacterConverter::Answer answer = NextNonAscii(converter, in, end, codePoint);
        size += answer.Size() != 0 ? answer.Size() : ReferenceSize(codePoint);
    } while (in != end && static_cast<unsigned char>(*in) >= 0x80);
    text.remove_prefix(static_cast<size_t>(in - text.data()));
    return size;
}

} // namespace

char* WriteNonAsciiCp949(char* out, std::string_view& text)
{
    CharacterConverter& converter = Encoding();
    const char* in = text.data();
    const char* const end = in + text.size();
    do {
        char32_t codePoint;
        const CharacterConverter::Answer answer = NextNonAscii(converter, in, end, codePoint);
        out = answer.Size() != 0 ? answer.WriteTo(out) : WriteReference(out, codePoint);
    } while (in != end && static_cast<unsigned char>(*in) >= 0x80);
    text.remove_prefix(static_cast<size_t>(in - text.data()));
    return out;
}

size_t Cp949FieldSize(std::string_view text)
{
    size_t size = 0;
    for (;;) {
        const size_t plain = detail::PlainPrefix<detail::PlainUntil::NonAscii>(text);
        size += plain;
        text.remove_prefix(plain);
        if (text.empty())
            return size;
        size += NonAsciiCp949Size(text);
    }
}

namespace {

// The rest of WriteCp949's text, from its first character beyond ASCII on. Out of line, so that text that is
// ASCII all through pays for none of its set-up.
[[gnu::noinline]] char* WriteFromNonAscii(char* out, std::string_view text)
{
    for (;;) {
        out = WriteNonAsciiCp949(out, text);
        const size_t plain = detail::PlainPrefix<detail::PlainUntil::NonAscii>(text, out);
        out += plain;
        text.remove_prefix(plain);
        if (text.empty())
            return out;
    }
}

} // namespace

char* WriteCp949(char* out, std::string_view text)
{
    // ASCII is the same in CP949, and most text is nothing else.
    const size_t plain = detail::PlainPrefix<detail::PlainUntil::NonAscii>(text, out);
    if (plain == text.size())
        return out + plain;
    return WriteFromNonAscii(out + plain, text.substr(plain));
}

std::string Utf8ToCp949(std::string_view text)
{
    std::string out(text.size() * kCp949Growth, '\0');
    out.resize(static_cast<size_t>(WriteCp949(out.data(), text) - out.data()));
    return out;
}

bool AppendCp949AsUtf8(std::string& out, std::string_view bytes)
{
    CharacterConverter& converter = Decoding();
    if (!converter.Valid())
        return false;
    while (CopyAscii(bytes, out)) {
        // Every other character is two bytes, its first above ASCII and its second anywhere: the system takes no
        // byte above ASCII alone, so a pair it refuses, or a first byte at the end, is a fault of the file.
        if (bytes.size() < 2)
            return false;
        const auto first = static_cast<unsigned char>(bytes[0]);
        const auto second = static_cast<unsigned char>(bytes[1]);
        const CharacterConverter::Answer answer = converter.Convert((first - 0x80u) << 8 | second, bytes.substr(0, 2));
        if (answer.Size() == 0)
            return false;
        char converted[3];
        out.append(converted, static_cast<size_t>(answer.WriteTo(converted) - converted));
        bytes.remove_prefix(2);
    }
    return true;
}

std::optional<std::string> Cp949ToUtf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 2);
    if (!AppendCp949AsUtf8(out, bytes))
        return std::nullopt;
    return out;
}

} // namespace Config
