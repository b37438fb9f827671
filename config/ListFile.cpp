// SPDX-License-Identifier: MIT
#include "config/ListFile.h"

#include "config/CXmlWriter.h"
#include "config/ListFileReader.h"
#include "config/detail/FetchAhead.h"
#include "vorn/Path.h"

#include <cerrno>
#include <fstream>
#include <system_error>

namespace Config {

namespace {

// The C library's text for errno, which the C++ library's files leave behind when they fail.
std::string ErrnoText()
{
    return errno == 0 ? std::string() : std::generic_category().message(errno);
}

} // namespace

ListFileResult SaveListFile(const std::string& path, const ListEntries& entries)
{
    CXmlWriter writer;
    if (!writer.Open(path, "ShortCutList"))
        return {ListFileStatus::CannotOpen, writer.ErrorText()};
    for (size_t position = 0; position < entries.Count(); ++position) {
        detail::FetchAhead(entries, position);
        const ListEntryTexts entry = entries.At(position);
        writer.StartEmptyElement("ShortCut");
        writer.WriteAttribute("Path", entry.Path);
        writer.WriteAttribute("Folder", entry.Folder);
        writer.WriteAttribute("Name", entry.Name);
        writer.WriteAttribute("Parameter", entry.Parameter);
        writer.EndEmptyElement();
    }
    if (!writer.Close())
        return {ListFileStatus::WriteFailed, writer.ErrorText()};
    return {};
}

ListFileResult LoadListFile(const std::string& path, std::vector<ListFileEntry>& entries)
{
    entries.clear();
    errno = 0;
    std::ifstream file(Vorn::FileSystemPath(path), std::ios::binary | std::ios::ate);
    if (!file)
        return {ListFileStatus::CannotOpen, ErrnoText()};
    const std::streamoff size = file.tellg();
    if (size <= 0 || static_cast<size_t>(size) > kMaxListFileSize)
        return {ListFileStatus::Unreadable, {}};
    std::string bytes(static_cast<size_t>(size), '\0');
    file.seekg(0);
    errno = 0;
    if (!file.read(bytes.data(), size))
        return {ListFileStatus::Unreadable, ErrnoText()};
    return {ParseListFile(bytes, entries), {}};
}

} // namespace Config
