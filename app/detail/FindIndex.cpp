// SPDX-License-Identifier: MIT
#include "app/detail/FindIndex.h"

#include "app/detail/FindMatch.h"
#include "app/detail/Nfc.h"

#include <algorithm>
#include <limits>
#include <unordered_map>

namespace Detail {

namespace {

// A found entry with what orders it within its band.
struct Candidate {
    FoundEntry found;
    double use = 0;
    size_t nameLength = 0;
};

// Each criterion decides only when those before it are equal. The final comparison by position
// makes the order total, which matters because std::partial_sort does not keep equal elements in
// their order.
bool RanksBefore(const Candidate& a, const Candidate& b)
{
    if (a.found.band != b.found.band)
        return a.found.band < b.found.band;
    if (a.found.byKeys != b.found.byKeys)
        return !a.found.byKeys;
    // Use weighs more than the fuzzy score: in one band, an entry with use 3 and score 40 comes
    // before one with use 1 and score 90.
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
    // UTF-8 continuation bytes have the form 10xxxxxx, so counting the other bytes counts
    // characters: a two-byte é adds one.
    return static_cast<size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Fields are bounded far below this; a longer one is cut rather than wrapped around.
std::string_view BoundField(std::string_view field)
{
    return field.substr(0, std::numeric_limits<uint16_t>::max());
}

} // namespace

void CFindIndex::Build(std::span<const ShortcutEntry> entries)
{
    // Everything is built in a local index and moved over at the end, so an exception on the way
    // leaves the previous index as it was. The four vectors reserved here run parallel, one
    // element per entry.
    CFindIndex built;
    built.m_nameLengths.reserve(entries.size());
    built.m_nameBits.reserve(entries.size());
    built.m_pathIds.reserve(entries.size());
    built.m_parameterIds.reserve(entries.size());
    std::unordered_map<std::string_view, uint32_t> fieldIds;
    // Returns the id of an equal text already stored, or stores this one. Ids are indexes into
    // m_fields, so two entries in the same folder path get the same id and Find can share one
    // result between them.
    const auto intern = [&](std::string_view text) {
        text = BoundField(text);
        const auto found = fieldIds.find(text);
        if (found != fieldIds.end())
            return found->second;
        const auto id = static_cast<uint32_t>(built.m_fields.size());
        // The offset is the size of m_fieldText before the append below; swapping the two steps
        // would make it point past the text.
        built.m_fields.push_back(
            {static_cast<uint32_t>(built.m_fieldText.size()), static_cast<uint16_t>(text.size()), FieldBits(text)});
        built.m_fieldText.append(text);
        // The view stays valid: the entries outlive the building.
        fieldIds.emplace(text, id);
        return id;
    };
    std::u32string nfc;
    std::string name;
    for (const ShortcutEntry& entry : entries) {
        name.assign(std::string_view(entry.Name));
        if (MayChangeInNfc(name)) {
            nfc.clear();
            AppendNfc(std::string_view(entry.Name), nfc);
            name.clear();
            AppendUtf8(nfc, name);
        }
        // The cut comes after the conversion, because NFC can change how many bytes a name takes.
        name.resize(BoundField(name).size());
        // No offset is stored for a name. It is the sum of the lengths before it, so these lengths
        // must match exactly what is appended to m_names.
        built.m_nameLengths.push_back(static_cast<uint16_t>(name.size()));
        built.m_names += name;
        built.m_nameBits.push_back(NameBits(name));
        built.m_pathIds.push_back(intern(std::string_view(entry.Path)));
        built.m_parameterIds.push_back(intern(std::string_view(entry.Parameter)));
    }
    built.m_names.shrink_to_fit();
    built.m_fieldText.shrink_to_fit();
    built.m_fields.shrink_to_fit();
    *this = std::move(built);
}

std::vector<FoundEntry> CFindIndex::Find(std::string_view text, std::span<const double> use, size_t limit) const
{
    FindQuery query;
    if (limit == 0 || !PrepareQuery(text, query))
        return {};
    const uint32_t neededNameBits = NeededNameBits(query);
    const uint32_t neededFieldBits = NeededFieldBits(query);
    // The matcher keeps a reference to the query, which must therefore outlive it.
    CMatcher matcher(query);
    // Each shared path or parameters is matched once: the score, or one of these.
    constexpr int kNotMatched = -1;
    constexpr int kNotTried = -2;
    std::vector<int> fieldScores(m_fields.size(), kNotTried);
    const auto fieldScore = [&](uint32_t id) {
        int& score = fieldScores[id];
        if (score == kNotTried) {
            const Field& field = m_fields[id];
            // The bit test comes first because it spares decoding. MatchField may return false
            // without writing the score, or after writing a negative one, so a failure is recorded
            // explicitly.
            if ((field.bits & neededFieldBits) != neededFieldBits || !matcher.MatchField(Text(field), score))
                score = kNotMatched;
        }
        return score;
    };
    std::vector<Candidate> candidates;
    const size_t count = m_nameBits.size();
    // Once `limit` entries are found in some band, no entry of a weaker band can be among the best.
    size_t inBand[static_cast<size_t>(FindBand::Elsewhere) + 1] = {};
    // The band in which `limit` entries have been reached so far. It only moves towards stronger
    // bands, and the second pass hands it to MatchName to save work.
    FindBand weakest = FindBand::Elsewhere;
    const auto add = [&](size_t position, std::string_view name, const NameMatch& match) {
        ++inBand[static_cast<size_t>(match.band)];
        size_t better = 0;
        // Adds up the bands from the strongest. With a limit of 2 and one entry in each of bands 0
        // and 1, `better` goes 1, then 2, and band 1 becomes the weakest.
        for (size_t band = 0; band < static_cast<size_t>(weakest); ++band) {
            better += inBand[band];
            if (better >= limit) {
                weakest = static_cast<FindBand>(band);
                break;
            }
        }
        Candidate candidate;
        candidate.found = {position, match.band, match.byKeys, match.score};
        // `use` may be shorter than the list; entries beyond its end count as unused.
        candidate.use = position < use.size() ? use[position] : 0.0;
        candidate.nameLength = CharacterCount(name);
        candidates.push_back(candidate);
    };

    // The names that are the text or begin with it come first in any case; when there are enough of them, no
    // other name is looked at.
    for (size_t position = 0, offset = 0; position < count; offset += m_nameLengths[position++]) {
        const uint32_t bits = m_nameBits[position];
        const std::string_view name(m_names.data() + offset, m_nameLengths[position]);
        NameMatch match;
        if ((bits & neededNameBits) == neededNameBits && matcher.MatchNameStart(name, (bits & kHangulBit) != 0, match))
            add(position, name, match);
    }
    // The first pass does not stop at the limit, since use and length still decide which of its
    // names are kept.
    if (candidates.size() < limit) {
        // Marks what the first pass added, so that no entry is found twice.
        std::vector<bool> starts(count, false);
        for (const Candidate& candidate : candidates)
            starts[candidate.found.position] = true;
        for (size_t position = 0, offset = 0; position < count; offset += m_nameLengths[position++]) {
            if (starts[position])
                continue;
            const uint32_t bits = m_nameBits[position];
            const std::string_view name(m_names.data() + offset, m_nameLengths[position]);
            NameMatch match;
            if ((bits & neededNameBits) == neededNameBits &&
                matcher.MatchName(name, (bits & kHangulBit) != 0, weakest, match)) {
                add(position, name, match);
                continue;
            }
            // Path and parameters count only when the name did not match. The better score is
            // taken; kNotMatched is below every real score, so it remains only when both failed.
            const int score = std::max(fieldScore(m_pathIds[position]), fieldScore(m_parameterIds[position]));
            if (score != kNotMatched)
                add(position, name, {FindBand::Elsewhere, false, score});
        }
    }
    // Only the part that is returned gets sorted. The limit may exceed the number of candidates.
    const size_t kept = std::min(limit, candidates.size());
    std::partial_sort(candidates.begin(), candidates.begin() + static_cast<std::ptrdiff_t>(kept), candidates.end(),
                      RanksBefore);
    std::vector<FoundEntry> found;
    found.reserve(kept);
    for (size_t i = 0; i < kept; ++i)
        found.push_back(candidates[i].found);
    return found;
}

size_t CFindIndex::Bytes() const
{
    // Counts capacities rather than sizes, since that is the memory held.
    return sizeof(CFindIndex) + m_names.capacity() + m_nameLengths.capacity() * sizeof(uint16_t) +
           (m_nameBits.capacity() + m_pathIds.capacity() + m_parameterIds.capacity()) * sizeof(uint32_t) +
           m_fieldText.capacity() + m_fields.capacity() * sizeof(Field);
}

} // namespace Detail
