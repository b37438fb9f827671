// SPDX-License-Identifier: MIT
#include "app/Finder.h"

#include "app/detail/FindIndex.h"

struct CFinder::Index {
    Detail::CFindIndex index;
};

CFinder::CFinder() : m_index(std::make_unique<Index>())
{}
CFinder::~CFinder() = default;
CFinder::CFinder(CFinder&&) noexcept = default;
CFinder& CFinder::operator=(CFinder&&) noexcept = default;

void CFinder::Rebuild(std::span<const ShortcutEntry> entries)
{
    auto index = std::make_unique<Index>();
    index->index.Build(entries);
    m_index = std::move(index);
}

std::vector<FoundEntry> CFinder::Find(std::string_view text, std::span<const double> use, size_t limit) const
{
    return m_index ? m_index->index.Find(text, use, limit) : std::vector<FoundEntry>();
}

size_t CFinder::IndexBytes() const
{
    return m_index ? m_index->index.Bytes() : 0;
}
