// SPDX-License-Identifier: MIT
#include "app/Finder.h"

#include "app/detail/FindMatch.h"
#include "app/detail/Nfc.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <unordered_map>

namespace {

// A path and parameters that entries share are held once: lists repeat them.
struct Field {
    uint32_t offset = 0;
    uint16_t pathBytes = 0;
    uint16_t parameterBytes = 0;
    uint32_t bits = 0;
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

// Fields are bounded far below this; a longer one is cut rather than wrapped around.
std::string_view BoundField(std::string_view field)
{
    return field.substr(0, std::numeric_limits<uint16_t>::max());
}

} // namespace

struct CFinder::Index {
    std::string names;                // every name in NFC, one after the other
    std::vector<uint32_t> nameStarts; // where each name begins, and one past the last
    std::vector<uint32_t> nameBits;   // Detail::NameBits of each name
    std::vector<uint32_t> fieldIds;   // each entry's path and parameters
    std::string fieldText;
    std::vector<Field> fields;

    std::string_view Name(size_t position) const
    {
        return std::string_view(names).substr(nameStarts[position], nameStarts[position + 1] - nameStarts[position]);
    }
    std::string_view Path(const Field& field) const { return {fieldText.data() + field.offset, field.pathBytes}; }
    std::string_view Parameters(const Field& field) const
    {
        return {fieldText.data() + field.offset + field.pathBytes, field.parameterBytes};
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
    index->nameStarts.reserve(entries.size() + 1);
    index->nameBits.reserve(entries.size());
    index->fieldIds.reserve(entries.size());
    std::unordered_map<std::string, uint32_t> fieldIds;
    std::u32string nfc;
    std::string name;
    std::string key;
    for (const ShortcutEntry& entry : entries) {
        nfc.clear();
        name.clear();
        Detail::AppendNfc(std::string_view(entry.Name), nfc);
        Detail::AppendUtf8(nfc, name);
        index->nameStarts.push_back(static_cast<uint32_t>(index->names.size()));
        index->names += name;
        index->nameBits.push_back(Detail::NameBits(name));

        const std::string_view path = BoundField(std::string_view(entry.Path));
        const std::string_view parameters = BoundField(std::string_view(entry.Parameter));
        key.assign(path).push_back('\0');
        key.append(parameters);
        const auto [found, added] = fieldIds.try_emplace(key, static_cast<uint32_t>(index->fields.size()));
        if (added) {
            Field field;
            field.offset = static_cast<uint32_t>(index->fieldText.size());
            field.pathBytes = static_cast<uint16_t>(path.size());
            field.parameterBytes = static_cast<uint16_t>(parameters.size());
            index->fieldText.append(path).append(parameters);
            field.bits = Detail::FieldBits(path) | Detail::FieldBits(parameters);
            index->fields.push_back(field);
        }
        index->fieldIds.push_back(found->second);
    }
    index->nameStarts.push_back(static_cast<uint32_t>(index->names.size()));
    index->names.shrink_to_fit();
    index->fieldText.shrink_to_fit();
    index->fields.shrink_to_fit();
    m_index = std::move(index);
}

std::vector<FoundEntry> CFinder::Find(std::string_view text, std::span<const double> use, size_t limit) const
{
    Detail::FindQuery query;
    if (limit == 0 || !m_index || !Detail::PrepareQuery(text, query))
        return {};
    const Index& index = *m_index;
    const uint32_t neededNameBits = Detail::NeededNameBits(query);
    const uint32_t neededFieldBits = Detail::NeededFieldBits(query);
    Detail::CMatcher matcher(query);
    // Each shared path and parameters is matched once: the score, or one of these.
    constexpr int kNotMatched = -1;
    constexpr int kNotTried = -2;
    std::vector<int> fieldScores(index.fields.size(), kNotTried);
    std::vector<Candidate> candidates;
    const size_t count = index.nameBits.size();
    const auto add = [&](size_t position, std::string_view name, const Detail::NameMatch& match) {
        Candidate candidate;
        candidate.found = {position, match.band, match.byKeys, match.score};
        candidate.use = position < use.size() ? use[position] : 0.0;
        candidate.nameLength = CharacterCount(name);
        candidates.push_back(candidate);
    };

    // The names that are the text or begin with it come first in any case; when there are enough of them, no
    // other name is looked at.
    for (size_t position = 0; position < count; ++position) {
        const uint32_t bits = index.nameBits[position];
        const std::string_view name = index.Name(position);
        Detail::NameMatch match;
        if ((bits & neededNameBits) == neededNameBits &&
            matcher.MatchNameStart(name, (bits & Detail::kHangulBit) != 0, match))
            add(position, name, match);
    }
    if (candidates.size() < limit) {
        std::vector<bool> starts(count, false);
        for (const Candidate& candidate : candidates)
            starts[candidate.found.position] = true;
        for (size_t position = 0; position < count; ++position) {
            if (starts[position])
                continue;
            const uint32_t bits = index.nameBits[position];
            const std::string_view name = index.Name(position);
            Detail::NameMatch match;
            if ((bits & neededNameBits) == neededNameBits &&
                matcher.MatchName(name, (bits & Detail::kHangulBit) != 0, match)) {
                add(position, name, match);
                continue;
            }
            const uint32_t id = index.fieldIds[position];
            const Field& field = index.fields[id];
            if ((field.bits & neededFieldBits) != neededFieldBits)
                continue;
            int& score = fieldScores[id];
            if (score == kNotTried) {
                int pathScore = kNotMatched;
                int parameterScore = kNotMatched;
                if (!matcher.MatchField(index.Path(field), pathScore))
                    pathScore = kNotMatched;
                if (!matcher.MatchField(index.Parameters(field), parameterScore))
                    parameterScore = kNotMatched;
                score = std::max(pathScore, parameterScore);
            }
            if (score != kNotMatched)
                add(position, name, {FindBand::Elsewhere, false, score});
        }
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
    const Index& index = *m_index;
    return sizeof(Index) + index.names.capacity() +
           (index.nameStarts.capacity() + index.nameBits.capacity() + index.fieldIds.capacity()) * sizeof(uint32_t) +
           index.fieldText.capacity() + index.fields.capacity() * sizeof(Field);
}
