// SPDX-License-Identifier: MIT
// Opening files that someone else may have put something in place of: only a regular file is opened, and nothing
// that stands at the name (a FIFO, a device, a socket) is ever waited on.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace Vorn {

// What a symbolic link at the name of a file is taken for.
enum class LinkPolicy {
    Follow, // a file the user picked, which may be a link to one kept elsewhere
    Refuse, // a file of the program's own: a link at its name is not opened
};

// Opens the regular file at `path` for reading; a descriptor of the C library, or -1 when it cannot be opened or
// is not a regular file.
int OpenRegularFileForReading(const std::string& path, LinkPolicy links);
// The same as a C stream, for libraries that read from one; nullptr when it cannot be opened. Closed with fclose.
std::FILE* OpenRegularFileStream(const std::string& path, LinkPolicy links);
// Opens a file of the program's own for appending, never through a symbolic link, creating it readable and
// writable by the user alone; -1 when it cannot be opened, is not a regular file, or (POSIX) belongs to another
// user.
int OpenOwnFileForAppending(const std::string& path);
// Reads the regular file at `path` whole into `bytes`; false when it cannot be opened or read, or holds more than
// `maxSize` bytes.
[[nodiscard]] bool ReadRegularFile(const std::string& path, LinkPolicy links, size_t maxSize, std::string& bytes);

// How a read of a file of the program's own ended.
enum class OwnFileRead {
    Read,
    Missing,    // nothing at the name
    Link,       // a symbolic link (or, on Windows, a junction) stands at the name
    NotRegular, // a folder, a FIFO, a device
    NotOwn,     // (POSIX) the file belongs to another user
    TooLarge,   // more bytes than the caller takes
    Unreadable, // anything else: permissions, a failed read
};
// Reads the program's own file at `path` whole into `bytes`: never through a symbolic link, only a regular file,
// only one of the user's own (POSIX; Windows has no owner to compare here), of at most `maxSize` bytes. `bytes`
// is empty unless the result is Read.
OwnFileRead ReadOwnFile(const std::string& path, size_t maxSize, std::string& bytes);

// Closes a descriptor that one of the functions above gave.
void CloseFile(int file);

} // namespace Vorn
