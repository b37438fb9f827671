// SPDX-License-Identifier: MIT
// A minimal stand-in for the finder until the ranking lands: names that hold the text, compared after ASCII case
// folding; the exact name first (Exact), the others (Inside) in the list's order. The real finder replaces this file.
#include "app/Finder.h"

#include <algorithm>
#include <string>

namespace {

std::string FoldAscii(std::string_view text)
{
    std::string folded(text);
    std::transform(folded.begin(), folded.end(), folded.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return folded;
}

} // namespace

struct CFinder::Index {
    std::vector<std::string> names;
};

CFinder::CFinder() : m_index(std::make_unique<Index>())
{}

CFinder::~CFinder() = default;
CFinder::CFinder(CFinder&&) noexcept = default;
CFinder& CFinder::operator=(CFinder&&) noexcept = default;

void CFinder::Rebuild(std::span<const ShortcutEntry> entries)
{
    m_index->names.clear();
    m_index->names.reserve(entries.size());
    for (const ShortcutEntry& entry : entries)
        m_index->names.push_back(FoldAscii(std::string_view(entry.Name)));
}

std::vector<FoundEntry> CFinder::Find(std::string_view text, std::span<const double>, size_t limit) const
{
    std::vector<FoundEntry> exact;
    std::vector<FoundEntry> inside;
    if (text.empty() || limit == 0)
        return {};
    const std::string folded = FoldAscii(text);
    for (size_t position = 0; position < m_index->names.size(); ++position) {
        const std::string& name = m_index->names[position];
        if (name == folded)
            exact.push_back({position, FindBand::Exact, false});
        else if (name.find(folded) != std::string::npos)
            inside.push_back({position, FindBand::Inside, false});
    }
    exact.insert(exact.end(), inside.begin(), inside.end());
    if (exact.size() > limit)
        exact.resize(limit);
    return exact;
}
