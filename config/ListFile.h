// SPDX-License-Identifier: MIT
// Saving a shortcut list to its XML file and loading it back: one call each, with what failed and the system's
// reason when it did. A save replaces the file whole or leaves it as it was.
#pragma once

#include "vorn/CAtomicFile.h"

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace Config {

// One entry as a list file holds it, in UTF-8.
struct ListFileEntry {
    std::string Path;
    std::string Folder;
    std::string Name;
    std::string Parameter;
};

enum class ListFileStatus {
    Done,        // saved; or loaded, the entries in the file's order
    CannotOpen,  // cannot be opened to read; or cannot be created or replaced (no folder, no rights, a folder)
    WriteFailed, // writing, flushing or putting the new file in place failed; the old file is whole
    TooLarge,    // the list would make a file larger than a load takes; nothing was written, the old file is whole
    Unreadable,  // a read error, an empty file, or one larger or deeper than any list
    NotXml,      // not text in its encoding, or not XML
    BadValue,    // a value longer than an entry's field holds, or a reference to no character
    NoRoot,      // XML without a top-level ShortCutList
    Declined,    // the check given to the save refused the replacement; the old file is whole
};

struct ListFileResult {
    ListFileStatus status = ListFileStatus::Done;
    // The system's text for what failed; empty where the system reported nothing.
    std::string systemError;

    explicit operator bool() const { return status == ListFileStatus::Done; }
};

// The four texts of one entry, NUL-terminated UTF-8.
struct ListEntryTexts {
    const char* Path;
    const char* Folder;
    const char* Name;
    const char* Parameter;
};

// The entries of a list as the save reads them, in place: Count() entries, the texts of each by position.
class ListEntries {
public:
    using TextsAt = ListEntryTexts (*)(const void* entries, size_t position);

    ListEntries(const void* entries, size_t count, TextsAt textsAt)
        : m_entries(entries), m_count(count), m_textsAt(textsAt)
    {}

    size_t Count() const { return m_count; }
    ListEntryTexts At(size_t position) const { return m_textsAt(m_entries, position); }

private:
    const void* m_entries;
    size_t m_count;
    TextsAt m_textsAt;
};

namespace detail {
// An entry's field as the NUL-terminated text the save takes.
inline const char* Text(const char* text)
{
    return text;
}
inline const char* Text(const std::string& text)
{
    return text.c_str();
}
} // namespace detail

// Writes the entries, in their order, to the list file at `path`. A list of more entries than a load takes, or
// whose file would be larger, is refused (TooLarge) before the file is touched.
[[nodiscard]] ListFileResult SaveListFile(const std::string& path, const ListEntries& entries);
// The same, with `beforeReplace` run on the file's bytes once they are written and flushed, immediately before they
// go in place: false from it leaves the old file (Declined).
[[nodiscard]] ListFileResult SaveListFile(const std::string& path, const ListEntries& entries,
                                          const Vorn::CAtomicFile::ReplaceCheck& beforeReplace);

// A list file as a save wrote it: its bytes, and where the line of each entry starts in them, followed by where the
// last line ends. No line starts when the bytes came from elsewhere.
struct WrittenListFile {
    std::string bytes;
    std::vector<size_t> lineStarts;
};

// The lines a save copies from an earlier one instead of writing them again: those of the first `front` and the
// last `back` entries of `earlier`, which the list saved has as its own first and last entries.
struct EarlierLines {
    const WrittenListFile* earlier = nullptr;
    size_t front = 0;
    size_t back = 0;
};

// As SaveListFile with `beforeReplace`, copying the lines that `reuse` names (none when its earlier file has no line
// starts or holds fewer entries). The bytes put in place and their lines go to `written`, which keeps its storage
// and must not be the earlier file.
[[nodiscard]] ListFileResult SaveListFile(const std::string& path, const ListEntries& entries,
                                          const Vorn::CAtomicFile::ReplaceCheck& beforeReplace,
                                          const EarlierLines& reuse, WrittenListFile& written);

// The entries of a list of any entries with Path, Folder, Name and Parameter texts (character arrays or strings).
template <class Entry> ListEntries ListEntriesOf(std::span<const Entry> entries)
{
    return ListEntries(entries.data(), entries.size(), [](const void* list, size_t position) {
        const Entry& entry = static_cast<const Entry*>(list)[position];
        return ListEntryTexts{detail::Text(entry.Path), detail::Text(entry.Folder), detail::Text(entry.Name),
                              detail::Text(entry.Parameter)};
    });
}

// The same for any such entries.
template <class Entry>
[[nodiscard]] ListFileResult SaveListFile(const std::string& path, std::span<const Entry> entries)
{
    return SaveListFile(path, ListEntriesOf(entries));
}
template <class Entry>
[[nodiscard]] ListFileResult SaveListFile(const std::string& path, std::span<const Entry> entries,
                                          const Vorn::CAtomicFile::ReplaceCheck& beforeReplace)
{
    return SaveListFile(path, ListEntriesOf(entries), beforeReplace);
}

// Reads the list file at `path` into `entries` (emptied first). Files in CP949 under any declaration but UTF-8,
// and UTF-8 files, are read; a file that cannot be read faithfully is refused whole.
[[nodiscard]] ListFileResult LoadListFile(const std::string& path, std::vector<ListFileEntry>& entries);
// The same, leaving the bytes read in `bytes` (empty when the file could not be read).
[[nodiscard]] ListFileResult LoadListFile(const std::string& path, std::vector<ListFileEntry>& entries,
                                          std::string& bytes);

} // namespace Config
