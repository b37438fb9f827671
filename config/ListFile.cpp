// SPDX-License-Identifier: MIT
#include "config/ListFile.h"

#include "config/CXmlWriter.h"
#include "config/ListFileReader.h"
#include "config/detail/FetchAhead.h"
#include "vorn/Path.h"
#include "vorn/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

namespace Config {

namespace {

ListFileResult WriteListFile(const std::string& path, const ListEntries& entries,
                             const Vorn::CAtomicFile::ReplaceCheck& beforeReplace, const EarlierLines& reuse,
                             WrittenListFile* written)
{
    // The list must load again: a list file that the reader refuses would lose the list at the next start.
    const size_t count = entries.Count();
    if (count > kMaxListEntries)
        return {ListFileStatus::TooLarge, {}};
    CXmlWriter writer;
    if (!writer.Open(path, "ShortCutList"))
        return {ListFileStatus::CannotOpen, writer.ErrorText()};
    std::vector<size_t>* starts = written ? &written->lineStarts : nullptr;
    if (starts) {
        starts->clear();
        starts->reserve(count + 1);
    }
    const WrittenListFile* earlier = reuse.earlier;
    const size_t earlierCount = earlier && !earlier->lineStarts.empty() ? earlier->lineStarts.size() - 1 : 0;
    const bool reusing = starts && earlierCount > 0 && reuse.front + reuse.back <= std::min(count, earlierCount);
    // The earlier file's lines of its entries [first, last), as they are.
    const auto copyLines = [&](size_t first, size_t last) {
        const size_t from = earlier->lineStarts[first];
        for (size_t line = first; line < last; ++line)
            starts->push_back(writer.Size() + (earlier->lineStarts[line] - from));
        writer.WriteRaw(std::string_view(earlier->bytes).substr(from, earlier->lineStarts[last] - from));
    };
    const size_t front = reusing ? reuse.front : 0;
    const size_t back = reusing ? reuse.back : 0;
    if (front > 0)
        copyLines(0, front);
    for (size_t position = front; position < count - back; ++position) {
        // Checked as the document grows, so that a list of long values full of entities never takes more memory
        // than the largest file; the writer goes without replacing the old file.
        if (writer.Size() > kMaxListFileSize)
            return {ListFileStatus::TooLarge, {}};
        detail::FetchAhead(entries, position);
        if (starts)
            starts->push_back(writer.Size());
        const ListEntryTexts entry = entries.At(position);
        writer.StartEmptyElement("ShortCut");
        writer.WriteAttribute("Path", entry.Path);
        writer.WriteAttribute("Folder", entry.Folder);
        writer.WriteAttribute("Name", entry.Name);
        writer.WriteAttribute("Parameter", entry.Parameter);
        writer.EndEmptyElement();
    }
    if (back > 0)
        copyLines(earlierCount - back, earlierCount);
    if (starts)
        starts->push_back(writer.Size());
    const auto check = [&](std::string_view contents) {
        if (beforeReplace && !beforeReplace(contents))
            return false;
        if (written)
            written->bytes.assign(contents);
        return true;
    };
    if (!writer.Close(kMaxListFileSize, written ? Vorn::CAtomicFile::ReplaceCheck(check) : beforeReplace)) {
        if (writer.TooLarge())
            return {ListFileStatus::TooLarge, {}};
        if (writer.Declined())
            return {ListFileStatus::Declined, {}};
        return {ListFileStatus::WriteFailed, writer.ErrorText()};
    }
    return {};
}

} // namespace

ListFileResult SaveListFile(const std::string& path, const ListEntries& entries)
{
    return SaveListFile(path, entries, {});
}

ListFileResult SaveListFile(const std::string& path, const ListEntries& entries,
                            const Vorn::CAtomicFile::ReplaceCheck& beforeReplace)
{
    return WriteListFile(path, entries, beforeReplace, {}, nullptr);
}

ListFileResult SaveListFile(const std::string& path, const ListEntries& entries,
                            const Vorn::CAtomicFile::ReplaceCheck& beforeReplace, const EarlierLines& reuse,
                            WrittenListFile& written)
{
    const ListFileResult result = WriteListFile(path, entries, beforeReplace, reuse, &written);
    if (!result)
        written.lineStarts.clear();
    return result;
}

ListFileResult LoadListFile(const std::string& path, std::vector<ListFileEntry>& entries)
{
    std::string bytes;
    return LoadListFile(path, entries, bytes);
}

ListFileResult LoadListFile(const std::string& path, std::vector<ListFileEntry>& entries, std::string& bytes)
{
    entries.clear();
    bytes.clear();
    // The user's list may be a link to a file kept elsewhere; a FIFO or a device at its name is not waited on.
    errno = 0;
    if (!Vorn::ReadRegularFile(path, Vorn::LinkPolicy::Follow, kMaxListFileSize, bytes)) {
        bytes.clear();
        // A name that leads nowhere, or to a file closed to us, has the system's reason; anything else standing
        // there (a FIFO, a device, a file too large) is no list file.
        // Where the system's calls leave errno alone (Windows), a name that leads nowhere is still told as such.
        int error = errno;
        std::error_code ignored;
        if (error == 0 && !std::filesystem::exists(Vorn::FileSystemPath(path), ignored))
            error = ENOENT;
        switch (error) {
        case ENOENT:
        case ENOTDIR:
        case EACCES:
        case ELOOP:
        case ENAMETOOLONG:
            return {ListFileStatus::CannotOpen, std::generic_category().message(error)};
        default:
            return {ListFileStatus::Unreadable, {}};
        }
    }
    return {ParseListFile(bytes, entries), {}};
}

} // namespace Config
