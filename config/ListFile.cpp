// SPDX-License-Identifier: MIT
#include "config/ListFile.h"

#include "config/CXmlWriter.h"
#include "config/ListFileReader.h"
#include "config/detail/FetchAhead.h"
#include "vorn/Path.h"
#include "vorn/RegularFile.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace Config {

ListFileResult SaveListFile(const std::string& path, const ListEntries& entries)
{
    return SaveListFile(path, entries, {});
}

ListFileResult SaveListFile(const std::string& path, const ListEntries& entries,
                            const Vorn::CAtomicFile::ReplaceCheck& beforeReplace)
{
    // The list must load again: a list file that the reader refuses would lose the list at the next start.
    if (entries.Count() > kMaxListEntries)
        return {ListFileStatus::TooLarge, {}};
    CXmlWriter writer;
    if (!writer.Open(path, "ShortCutList"))
        return {ListFileStatus::CannotOpen, writer.ErrorText()};
    for (size_t position = 0; position < entries.Count(); ++position) {
        // Checked as the document grows, so that a list of long values full of entities never takes more memory
        // than the largest file; the writer goes without replacing the old file.
        if (writer.Size() > kMaxListFileSize)
            return {ListFileStatus::TooLarge, {}};
        detail::FetchAhead(entries, position);
        const ListEntryTexts entry = entries.At(position);
        writer.StartEmptyElement("ShortCut");
        writer.WriteAttribute("Path", entry.Path);
        writer.WriteAttribute("Folder", entry.Folder);
        writer.WriteAttribute("Name", entry.Name);
        writer.WriteAttribute("Parameter", entry.Parameter);
        writer.EndEmptyElement();
    }
    if (!writer.Close(kMaxListFileSize, beforeReplace)) {
        if (writer.TooLarge())
            return {ListFileStatus::TooLarge, {}};
        if (writer.Declined())
            return {ListFileStatus::Declined, {}};
        return {ListFileStatus::WriteFailed, writer.ErrorText()};
    }
    return {};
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
