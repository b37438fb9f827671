// SPDX-License-Identifier: MIT
#include "vorn/detail/ProcessMaps.h"

#include <cstring>
#include <elf.h>

namespace Vorn::_private {

namespace {

// Turns the text of a process memory map into a table of mappings, answers from it which addresses
// can be read, and derives the loaded ELF modules with their build ids. Parse fills the table that
// the other methods scan, and they count on its entries being in ascending address order, as the
// kernel lists them. Entries hold offsets into the parsed text, not copies of paths, so that text
// must stay in place while the table is used. ELF structures are read straight from the process's
// own memory, after a look-up in the table.
class LineReader {
public:
    LineReader(const char* line, const char* end) : m_next(line), m_end(end) {}

    // Stops at the first character that is not a lowercase hex digit and leaves it unread: "7f-"
    // yields 0x7f with '-' next. False when there was no digit at all.
    bool Hex(uint64_t* value)
    {
        const char* first = m_next;
        *value = 0;
        for (; m_next < m_end; ++m_next) {
            const char c = *m_next;
            const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
            if (digit < 0)
                break;
            *value = *value << 4 | static_cast<uint64_t>(digit);
        }
        return m_next != first;
    }

    bool Decimal(uint64_t* value)
    {
        const char* first = m_next;
        *value = 0;
        for (; m_next < m_end && *m_next >= '0' && *m_next <= '9'; ++m_next)
            *value = *value * 10 + static_cast<uint64_t>(*m_next - '0');
        return m_next != first;
    }

    bool Skip(char expected)
    {
        if (m_next >= m_end || *m_next != expected)
            return false;
        ++m_next;
        return true;
    }

    bool Word(const char** word, size_t* length)
    {
        *word = m_next;
        while (m_next < m_end && *m_next != ' ')
            ++m_next;
        *length = static_cast<size_t>(m_next - *word);
        return *length > 0;
    }

    void SkipSpaces()
    {
        while (m_next < m_end && *m_next == ' ')
            ++m_next;
    }

    const char* Position() const { return m_next; }
    const char* End() const { return m_end; }

private:
    const char* m_next;
    const char* m_end;
};

// "start-end perms offset major:minor inode   path"
bool ParseLine(const char* text, const char* line, const char* end, Mapping* mapping)
{
    LineReader reader(line, end);
    const char* permissions = nullptr;
    size_t permissionsLength = 0;
    const char* device = nullptr;
    size_t deviceLength = 0;
    // The checks run in the line's order, each starting where the one before stopped. At least
    // three permission characters are required because index 2 is read below.
    if (!reader.Hex(&mapping->start) || !reader.Skip('-') || !reader.Hex(&mapping->end) || !reader.Skip(' ') ||
        !reader.Word(&permissions, &permissionsLength) || permissionsLength < 3 || !reader.Skip(' ') ||
        !reader.Hex(&mapping->offset) || !reader.Skip(' ') || !reader.Word(&device, &deviceLength) ||
        !reader.Skip(' ') || !reader.Decimal(&mapping->inode))
        return false;
    reader.SkipSpaces();
    mapping->readable = permissions[0] == 'r';
    mapping->executable = permissions[2] == 'x';
    // The path is the rest of the line, spaces included; its length is zero for a mapping without
    // a name.
    mapping->pathOffset = static_cast<uint32_t>(reader.Position() - text);
    mapping->pathLength = static_cast<uint32_t>(reader.End() - reader.Position());
    return mapping->start < mapping->end;
}

template <typename T> bool ReadObject(const MappingTable& table, uint64_t address, T* object)
{
    if (!table.IsReadable(address, sizeof(T)))
        return false;
    // Copying spares the address from having to be aligned for T.
    std::memcpy(object, reinterpret_cast<const void*>(static_cast<uintptr_t>(address)), sizeof(T));
    return true;
}

} // namespace

void MappingTable::Parse(const char* text, size_t length)
{
    m_text = text;
    m_count = 0;
    const char* end = text + length;
    for (const char* line = text; line < end && m_count < m_capacity;) {
        const char* lineEnd = line;
        while (lineEnd < end && *lineEnd != '\n')
            ++lineEnd;
        // A rejected line may leave its slot half filled; the count stays, so the next line
        // overwrites it.
        if (ParseLine(text, line, lineEnd, &m_mappings[m_count]))
            ++m_count;
        line = lineEnd + 1;
    }
}

bool MappingTable::IsReadable(uint64_t address, uint64_t size) const
{
    // A range that wraps past the top of the address space is refused.
    if (address + size < address)
        return false;
    const uint64_t end = address + size;
    // Moves address forward through touching mappings. With readable 0x1000-0x2000 and
    // 0x2000-0x3000, a query for 0x1000 bytes at 0x1800 steps to 0x2000, then 0x3000, and passes
    // the end 0x2800. A gap or an unreadable mapping on the way fails it.
    for (size_t i = 0; i < m_count && address < end; ++i) {
        const Mapping& mapping = m_mappings[i];
        if (mapping.end <= address)
            continue;
        if (mapping.start > address || !mapping.readable)
            return false;
        address = mapping.end;
    }
    return address >= end;
}

// Gives the first readable mapping that overlaps [low, high), clipped to it; readable neighbours
// are not joined. The outputs are untouched when false is returned.
bool MappingTable::FindReadable(uint64_t low, uint64_t high, uint64_t* start, uint64_t* end) const
{
    for (size_t i = 0; i < m_count; ++i) {
        const Mapping& mapping = m_mappings[i];
        if (!mapping.readable || mapping.end <= low || mapping.start >= high)
            continue;
        *start = mapping.start > low ? mapping.start : low;
        *end = mapping.end < high ? mapping.end : high;
        return true;
    }
    return false;
}

bool MappingTable::SameFile(const Mapping& first, const Mapping& second) const
{
    return first.inode == second.inode && first.pathLength == second.pathLength &&
           std::memcmp(m_text + first.pathOffset, m_text + second.pathOffset, first.pathLength) == 0;
}

size_t MappingTable::CollectModules(ModuleInfo* modules, size_t capacity) const
{
    size_t found = 0;
    for (size_t first = 0; first < m_count && found < capacity;) {
        const Mapping& head = m_mappings[first];
        size_t last = first;
        bool executable = head.executable;
        // Neighbouring mappings of one file form one run, and a single executable member marks the
        // whole run.
        while (last + 1 < m_count && SameFile(head, m_mappings[last + 1])) {
            ++last;
            executable = executable || m_mappings[last].executable;
        }
        const bool fileBacked = head.inode != 0 && head.pathLength > 0 && m_text[head.pathOffset] == '/';
        // Offset 0 means the ELF header lies at the run's start, where ReadBuildId looks for it.
        if (fileBacked && executable && head.offset == 0) {
            ModuleInfo& module = modules[found++];
            module.base = head.start;
            // Runs from the first start to the last end, so any gap between the segments is
            // counted too.
            module.size = m_mappings[last].end - head.start;
            module.nameOffset = head.pathOffset;
            module.nameLength = head.pathLength;
            module.buildIdLength = ReadBuildId(head.start, module.buildId, sizeof module.buildId);
        }
        first = last + 1;
    }
    return found;
}

uint32_t MappingTable::ReadBuildId(uint64_t base, uint8_t* buildId, size_t capacity) const
{
    Elf64_Ehdr header;
    // The entry size must match because the loops below step through the program headers by
    // sizeof(Elf64_Phdr).
    if (!ReadObject(*this, base, &header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_phentsize != sizeof(Elf64_Phdr))
        return 0;

    // The load bias: the first loadable segment's page holds the header at base.
    uint64_t bias = 0;
    bool biasFound = false;
    for (uint16_t i = 0; i < header.e_phnum && !biasFound; ++i) {
        Elf64_Phdr segment;
        if (!ReadObject(*this, base + header.e_phoff + i * sizeof segment, &segment))
            return 0;
        if (segment.p_type == PT_LOAD) {
            // The difference between run-time and linked addresses: with base and p_vaddr both
            // 0x400000 and offset 0 it is 0; with p_vaddr 0 it is base itself.
            bias = base - (segment.p_vaddr - segment.p_offset);
            biasFound = true;
        }
    }
    if (!biasFound)
        return 0;

    for (uint16_t i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr segment;
        if (!ReadObject(*this, base + header.e_phoff + i * sizeof segment, &segment))
            return 0;
        if (segment.p_type != PT_NOTE)
            continue;
        uint64_t note = bias + segment.p_vaddr;
        const uint64_t notesEnd = note + segment.p_filesz;
        while (note + sizeof(Elf64_Nhdr) <= notesEnd) {
            Elf64_Nhdr noteHeader;
            // Gives up on this segment only; a later note segment may still hold the id.
            if (!ReadObject(*this, note, &noteHeader))
                break;
            const uint64_t name = note + sizeof noteHeader;
            // Name and descriptor are each padded to 4 bytes, so a length of 5 takes up 8.
            const uint64_t descriptor = name + ((noteHeader.n_namesz + 3u) & ~3u);
            const uint64_t next = descriptor + ((noteHeader.n_descsz + 3u) & ~3u);
            char noteName[4];
            // The name's four bytes include the terminating zero. An id larger than capacity is
            // passed over, not cut.
            if (noteHeader.n_type == NT_GNU_BUILD_ID && noteHeader.n_namesz == sizeof noteName &&
                ReadObject(*this, name, &noteName) && std::memcmp(noteName, "GNU", sizeof noteName) == 0 &&
                noteHeader.n_descsz <= capacity && next <= notesEnd && IsReadable(descriptor, noteHeader.n_descsz)) {
                std::memcpy(buildId, reinterpret_cast<const void*>(static_cast<uintptr_t>(descriptor)),
                            noteHeader.n_descsz);
                return noteHeader.n_descsz;
            }
            note = next;
        }
    }
    return 0;
}

} // namespace Vorn::_private
