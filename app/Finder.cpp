// SPDX-License-Identifier: MIT
#include "app/Finder.h"

#include "app/detail/FindMatch.h"
#include "app/detail/Nfc.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

namespace {

constexpr uint8_t kHoldsHangul = 1;

// Where an entry's texts lie in the index's one block of text: the name in NFC, then the path and the parameters.
struct Record {
    uint32_t offset = 0;
    uint16_t nameBytes = 0;
    uint16_t pathBytes = 0;
    uint16_t parameterBytes = 0;
    uint8_t flags = 0;
};

// A found entry with what orders it within its band.
struct Candidate {
    FoundEntry found;
    double use = 0;
    size_t nameLength = 0;
};

bool RanksBefore(const Candidate& a, const Candidate& b)
{
    if (a.found.band != b.found.band)
        return a.found.band < b.found.band;
    if (a.found.byKeys != b.found.byKeys)
        return !a.found.byKeys;
    if (a.use != b.use)
        return a.use > b.use;
    if (a.found.score != b.found.score)
        return a.found.score > b.found.score;
    if (a.nameLength != b.nameLength)
        return a.nameLength < b.nameLength;
    return a.found.position < b.found.position;
}

size_t CharacterCount(std::string_view text)
{
    return static_cast<size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

uint16_t AppendField(std::string& text, std::string_view field)
{
    // Fields are bounded far below this; a longer one is cut rather than wrapped around.
    field = field.substr(0, std::numeric_limits<uint16_t>::max());
    text.append(field);
    return static_cast<uint16_t>(field.size());
}

} // namespace

struct CFinder::Index {
    std::string text;
    std::vector<Record> records;

    std::string_view Name(const Record& record) const { return {text.data() + record.offset, record.nameBytes}; }
    std::string_view Path(const Record& record) const
    {
        return {text.data() + record.offset + record.nameBytes, record.pathBytes};
    }
    std::string_view Parameters(const Record& record) const
    {
        return {text.data() + record.offset + record.nameBytes + record.pathBytes, record.parameterBytes};
    }
};

CFinder::CFinder() : m_index(std::make_unique<Index>())
{}
CFinder::~CFinder() = default;
CFinder::CFinder(CFinder&&) noexcept = default;
CFinder& CFinder::operator=(CFinder&&) noexcept = default;

void CFinder::Rebuild(std::span<const ShortcutEntry> entries)
{
    auto index = std::make_unique<Index>();
    index->records.reserve(entries.size());
    std::u32string nfc;
    std::string name;
    for (const ShortcutEntry& entry : entries) {
        Record record;
        record.offset = static_cast<uint32_t>(index->text.size());
        nfc.clear();
        name.clear();
        Detail::AppendNfc(std::string_view(entry.Name), nfc);
        Detail::AppendUtf8(nfc, name);
        record.nameBytes = AppendField(index->text, name);
        record.pathBytes = AppendField(index->text, std::string_view(entry.Path));
        record.parameterBytes = AppendField(index->text, std::string_view(entry.Parameter));
        if (Detail::HoldsHangul(name))
            record.flags |= kHoldsHangul;
        index->records.push_back(record);
    }
    index->text.shrink_to_fit();
    m_index = std::move(index);
}

std::vector<FoundEntry> CFinder::Find(std::string_view text, std::span<const double> use, size_t limit) const
{
    Detail::FindQuery query;
    if (limit == 0 || !m_index || !Detail::PrepareQuery(text, query))
        return {};
    Detail::CMatcher matcher(query);
    std::vector<Candidate> candidates;
    const std::vector<Record>& records = m_index->records;
    for (size_t position = 0; position < records.size(); ++position) {
        const Record& record = records[position];
        const std::string_view name = m_index->Name(record);
        Detail::NameMatch match;
        bool found = matcher.MatchName(name, (record.flags & kHoldsHangul) != 0, match);
        if (!found) {
            int pathScore = -1;
            int parameterScore = -1;
            const bool inPath = matcher.MatchField(m_index->Path(record), pathScore);
            const bool inParameters = matcher.MatchField(m_index->Parameters(record), parameterScore);
            found = inPath || inParameters;
            match = {FindBand::Elsewhere, false, std::max(pathScore, parameterScore)};
        }
        if (!found)
            continue;
        Candidate candidate;
        candidate.found = {position, match.band, match.byKeys, match.score};
        candidate.use = position < use.size() ? use[position] : 0.0;
        candidate.nameLength = CharacterCount(name);
        candidates.push_back(candidate);
    }
    const size_t kept = std::min(limit, candidates.size());
    std::partial_sort(candidates.begin(), candidates.begin() + static_cast<std::ptrdiff_t>(kept), candidates.end(),
                      RanksBefore);
    std::vector<FoundEntry> found;
    found.reserve(kept);
    for (size_t i = 0; i < kept; ++i)
        found.push_back(candidates[i].found);
    return found;
}

size_t CFinder::IndexBytes() const
{
    return sizeof(Index) + m_index->text.capacity() + m_index->records.capacity() * sizeof(Record);
}
