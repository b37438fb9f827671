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

// A path or parameters that entries share is held once: lists repeat them.
struct Field {
    uint32_t offset = 0;
    uint16_t bytes = 0;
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
    std::string names;                 // every name in NFC, one after the other
    std::vector<uint16_t> nameLengths; // the bytes of each
    std::vector<uint32_t> nameBits;    // Detail::NameBits of each name
    std::vector<uint32_t> pathIds;     // each entry's path and parameters in `fields`
    std::vector<uint32_t> parameterIds;
    std::string fieldText;
    std::vector<Field> fields;

    std::string_view Text(const Field& field) const { return {fieldText.data() + field.offset, field.bytes}; }
};

CFinder::CFinder() : m_index(std::make_unique<Index>())
{}
CFinder::~CFinder() = default;
CFinder::CFinder(CFinder&&) noexcept = default;
CFinder& CFinder::operator=(CFinder&&) noexcept = default;

void CFinder::Rebuild(std::span<const ShortcutEntry> entries)
{
    auto index = std::make_unique<Index>();
    index->nameLengths.reserve(entries.size());
    index->nameBits.reserve(entries.size());
    index->pathIds.reserve(entries.size());
    index->parameterIds.reserve(entries.size());
    std::unordered_map<std::string_view, uint32_t> fieldIds;
    const auto intern = [&](std::string_view text) {
        text = BoundField(text);
        const auto found = fieldIds.find(text);
        if (found != fieldIds.end())
            return found->second;
        const auto id = static_cast<uint32_t>(index->fields.size());
        index->fields.push_back({static_cast<uint32_t>(index->fieldText.size()), static_cast<uint16_t>(text.size()),
                                 Detail::FieldBits(text)});
        index->fieldText.append(text);
        // The view stays valid: the entries outlive the building.
        fieldIds.emplace(text, id);
        return id;
    };
    std::u32string nfc;
    std::string name;
    for (const ShortcutEntry& entry : entries) {
        name.assign(std::string_view(entry.Name));
        if (Detail::MayChangeInNfc(name)) {
            nfc.clear();
            Detail::AppendNfc(std::string_view(entry.Name), nfc);
            name.clear();
            Detail::AppendUtf8(nfc, name);
        }
        name.resize(BoundField(name).size());
        index->nameLengths.push_back(static_cast<uint16_t>(name.size()));
        index->names += name;
        index->nameBits.push_back(Detail::NameBits(name));
        index->pathIds.push_back(intern(std::string_view(entry.Path)));
        index->parameterIds.push_back(intern(std::string_view(entry.Parameter)));
    }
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
    // Each shared path or parameters is matched once: the score, or one of these.
    constexpr int kNotMatched = -1;
    constexpr int kNotTried = -2;
    std::vector<int> fieldScores(index.fields.size(), kNotTried);
    const auto fieldScore = [&](uint32_t id) {
        int& score = fieldScores[id];
        if (score == kNotTried) {
            const Field& field = index.fields[id];
            if ((field.bits & neededFieldBits) != neededFieldBits || !matcher.MatchField(index.Text(field), score))
                score = kNotMatched;
        }
        return score;
    };
    std::vector<Candidate> candidates;
    const size_t count = index.nameBits.size();
    // Once `limit` entries are found in some band, no entry of a weaker band can be among the best.
    size_t inBand[static_cast<size_t>(FindBand::Elsewhere) + 1] = {};
    FindBand weakest = FindBand::Elsewhere;
    const auto add = [&](size_t position, std::string_view name, const Detail::NameMatch& match) {
        ++inBand[static_cast<size_t>(match.band)];
        size_t better = 0;
        for (size_t band = 0; band < static_cast<size_t>(weakest); ++band) {
            better += inBand[band];
            if (better >= limit) {
                weakest = static_cast<FindBand>(band);
                break;
            }
        }
        Candidate candidate;
        candidate.found = {position, match.band, match.byKeys, match.score};
        candidate.use = position < use.size() ? use[position] : 0.0;
        candidate.nameLength = CharacterCount(name);
        candidates.push_back(candidate);
    };

    // The names that are the text or begin with it come first in any case; when there are enough of them, no
    // other name is looked at.
    for (size_t position = 0, offset = 0; position < count; offset += index.nameLengths[position++]) {
        const uint32_t bits = index.nameBits[position];
        const std::string_view name(index.names.data() + offset, index.nameLengths[position]);
        Detail::NameMatch match;
        if ((bits & neededNameBits) == neededNameBits &&
            matcher.MatchNameStart(name, (bits & Detail::kHangulBit) != 0, match))
            add(position, name, match);
    }
    if (candidates.size() < limit) {
        std::vector<bool> starts(count, false);
        for (const Candidate& candidate : candidates)
            starts[candidate.found.position] = true;
        for (size_t position = 0, offset = 0; position < count; offset += index.nameLengths[position++]) {
            if (starts[position])
                continue;
            const uint32_t bits = index.nameBits[position];
            const std::string_view name(index.names.data() + offset, index.nameLengths[position]);
            Detail::NameMatch match;
            if ((bits & neededNameBits) == neededNameBits &&
                matcher.MatchName(name, (bits & Detail::kHangulBit) != 0, weakest, match)) {
                add(position, name, match);
                continue;
            }
            const int score = std::max(fieldScore(index.pathIds[position]), fieldScore(index.parameterIds[position]));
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
    return sizeof(Index) + index.names.capacity() + index.nameLengths.capacity() * sizeof(uint16_t) +
           (index.nameBits.capacity() + index.pathIds.capacity() + index.parameterIds.capacity()) * sizeof(uint32_t) +
           index.fieldText.capacity() + index.fields.capacity() * sizeof(Field);
}
