// SPDX-License-Identifier: MIT
#include "app/CCatalog.h"

#include "app/Texts.h"
#include "config/CodePage.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kMagic = 0x950412de;
constexpr size_t kHeaderSize = 28;
constexpr size_t kTableEntrySize = 8;

// The file's 32-bit words, in the byte order its magic number shows.
class WordReader {
public:
    WordReader(std::string_view bytes, bool swapped) : m_bytes(bytes), m_swapped(swapped) {}
    // False when the word at `offset` lies outside the file.
    bool Read(uint64_t offset, uint32_t& word) const
    {
        if (offset + 4 > m_bytes.size())
            return false;
        std::memcpy(&word, m_bytes.data() + offset, 4);
        if (m_swapped)
            word = (word >> 24) | ((word >> 8) & 0xFF00) | ((word << 8) & 0xFF0000) | (word << 24);
        return true;
    }

private:
    std::string_view m_bytes;
    bool m_swapped;
};

// The string that the table entry at `at` names, when it lies within the file with its terminating NUL.
bool ReadString(std::string_view bytes, const WordReader& words, uint64_t at, uint32_t& offset, uint32_t& length)
{
    if (!words.Read(at, length) || !words.Read(at + 4, offset))
        return false;
    const uint64_t end = uint64_t{offset} + length;
    return end < bytes.size() && bytes[end] == '\0';
}

// The arguments a pattern uses, in order of their numbers.
std::vector<int> ArgumentsOf(std::string_view pattern)
{
    std::vector<int> arguments;
    for (const Placeholder& placeholder : PlaceholdersOf(pattern)) {
        if (placeholder.argument > 0)
            arguments.push_back(placeholder.argument);
    }
    std::sort(arguments.begin(), arguments.end());
    return arguments;
}

} // namespace

bool CCatalog::Load(std::string bytes)
{
    m_bytes.clear();
    m_entries.clear();
    if (bytes.size() < kHeaderSize || bytes.size() > kMaxBytes)
        return false;

    uint32_t magic;
    std::memcpy(&magic, bytes.data(), 4);
    const bool swapped = magic != kMagic;
    const WordReader words(bytes, swapped);
    uint32_t revision = 0, count = 0, idTable = 0, textTable = 0;
    if (!words.Read(0, magic) || magic != kMagic || !words.Read(4, revision) || !words.Read(8, count) ||
        !words.Read(12, idTable) || !words.Read(16, textTable))
        return false;
    // Major revisions 0 and 1 share this layout; 1 adds tables that are not needed here.
    if ((revision >> 16) > 1)
        return false;
    if (uint64_t{idTable} + uint64_t{count} * kTableEntrySize > bytes.size() ||
        uint64_t{textTable} + uint64_t{count} * kTableEntrySize > bytes.size())
        return false;

    std::vector<Entry> entries;
    entries.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        Entry entry{};
        if (!ReadString(bytes, words, uint64_t{idTable} + uint64_t{i} * kTableEntrySize, entry.idOffset,
                        entry.idLength) ||
            !ReadString(bytes, words, uint64_t{textTable} + uint64_t{i} * kTableEntrySize, entry.textOffset,
                        entry.textLength))
            return false;
        const std::string_view id(bytes.data() + entry.idOffset, entry.idLength);
        const std::string_view text(bytes.data() + entry.textOffset, entry.textLength);
        // The header (the empty id) and entries of plural forms or contexts, which the program does not use, are
        // passed over, as are translations the program could not show as they are.
        if (id.empty() || id.find('\0') != std::string_view::npos || id.find('\x04') != std::string_view::npos ||
            text.empty() || !Config::IsValidUtf8(text))
            continue;
        // A translation may take the arguments in another order, but no others: it is formatted with the id's.
        if (ArgumentsOf(id) != ArgumentsOf(text))
            continue;
        entries.push_back(entry);
    }

    m_bytes = std::move(bytes);
    // Sorted here rather than trusted to be: a catalog out of order still finds every id.
    std::stable_sort(entries.begin(), entries.end(),
                     [this](const Entry& a, const Entry& b) { return IdOf(a) < IdOf(b); });
    m_entries = std::move(entries);
    return true;
}

std::optional<std::string_view> CCatalog::Find(std::string_view id) const
{
    const auto found =
        std::lower_bound(m_entries.begin(), m_entries.end(), id,
                         [this](const Entry& entry, std::string_view wanted) { return IdOf(entry) < wanted; });
    if (found == m_entries.end() || IdOf(*found) != id)
        return std::nullopt;
    return std::string_view(m_bytes.data() + found->textOffset, found->textLength);
}
