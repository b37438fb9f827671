// SPDX-License-Identifier: MIT
// The text of /proc/self/maps parsed without allocation, for the dump writer: which memory can be read, the
// loaded modules and their ELF build ids.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Vorn::_private {

struct Mapping {
    uint64_t start;
    uint64_t end;
    uint64_t offset;
    uint64_t inode;
    uint32_t pathOffset; // the path's place in the maps text; pathLength 0 for anonymous memory
    uint32_t pathLength;
    bool readable;
    bool executable;
};

inline constexpr size_t kMaxBuildIdLength = 64;

// A mapped file with executable code: from the mapping of its first page (its ELF header) to the end of the last
// of the mappings that follow it.
struct ModuleInfo {
    uint64_t base;
    uint64_t size;
    uint32_t nameOffset;
    uint32_t nameLength;
    uint32_t buildIdLength;
    uint8_t buildId[kMaxBuildIdLength];
};

// A view of maps text with its parsed lines in storage the caller owns; the text must outlive the table.
class MappingTable {
public:
    MappingTable(Mapping* storage, size_t capacity) : m_mappings(storage), m_capacity(capacity) {}

    // Lines past the capacity are dropped; lines that do not parse are skipped.
    void Parse(const char* text, size_t length);

    const char* Text() const { return m_text; }
    size_t Count() const { return m_count; }
    const Mapping& operator[](size_t index) const { return m_mappings[index]; }

    // True when every byte of [address, address + size) lies in readable mappings.
    bool IsReadable(uint64_t address, uint64_t size) const;
    // The lowest readable memory that overlaps [low, high), clipped to both; false when there is none.
    bool FindReadable(uint64_t low, uint64_t high, uint64_t* start, uint64_t* end) const;
    // Fills modules in address order; gives how many were found, at most capacity.
    size_t CollectModules(ModuleInfo* modules, size_t capacity) const;
    // The GNU build id of the ELF image whose header is mapped at base, read from its notes in memory; its length,
    // 0 when there is none or it cannot be read safely.
    uint32_t ReadBuildId(uint64_t base, uint8_t* buildId, size_t capacity) const;

private:
    bool SameFile(const Mapping& first, const Mapping& second) const;

    Mapping* m_mappings;
    size_t m_capacity;
    size_t m_count = 0;
    const char* m_text = "";
};

} // namespace Vorn::_private
