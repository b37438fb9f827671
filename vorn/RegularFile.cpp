// SPDX-License-Identifier: MIT
#include "vorn/RegularFile.h"

#include <cerrno>

#ifdef _WIN32
#include "vorn/detail/Utf16.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace Vorn {

namespace {

#ifdef _WIN32

// A file on disk, not a folder; `tag` gets its attributes and reparse tag.
bool IsDiskFile(HANDLE file, FILE_ATTRIBUTE_TAG_INFO& tag)
{
    return GetFileType(file) == FILE_TYPE_DISK &&
           GetFileInformationByHandleEx(file, FileAttributeTagInfo, &tag, sizeof tag) &&
           (tag.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// A handle only to a file on disk: a named pipe, a console or a folder is refused. When links are refused, the
// name is opened as itself, so that a symbolic link or a junction is seen rather than followed.
HANDLE OpenRegularHandle(const std::string& path, DWORD access, DWORD disposition, LinkPolicy links)
{
    const std::wstring name = _private::Utf8ToUtf16(path);
    const auto open = [&](DWORD flags) {
        return CreateFileW(name.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, disposition,
                           FILE_ATTRIBUTE_NORMAL | flags, nullptr);
    };
    HANDLE file = open(links == LinkPolicy::Refuse ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
    if (file == INVALID_HANDLE_VALUE)
        return file;
    FILE_ATTRIBUTE_TAG_INFO tag{};
    bool usable = IsDiskFile(file, tag);
    if (usable && links == LinkPolicy::Refuse && (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        // A symbolic link or a junction is refused. Any other reparse point (the placeholder of a synced folder,
        // say) is the file itself, served by the filter that owns it once it is opened the ordinary way.
        CloseHandle(file);
        if (IsReparseTagNameSurrogate(tag.ReparseTag))
            return INVALID_HANDLE_VALUE;
        file = open(0);
        if (file == INVALID_HANDLE_VALUE)
            return file;
        usable = IsDiskFile(file, tag);
    }
    if (!usable) {
        CloseHandle(file);
        return INVALID_HANDLE_VALUE;
    }
    return file;
}

int ToDescriptor(HANDLE file, int flags)
{
    if (file == INVALID_HANDLE_VALUE)
        return -1;
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(file), flags);
    if (descriptor < 0)
        CloseHandle(file);
    return descriptor;
}

long long FileSize(int file)
{
    return _filelengthi64(file);
}

long long ReadSome(int file, char* buffer, size_t size)
{
    return _read(file, buffer, static_cast<unsigned>(size < (1u << 30) ? size : (1u << 30)));
}

std::FILE* ToStream(int file)
{
    return _fdopen(file, "rb");
}

#else

// Opened without waiting on a FIFO or a device, then kept only when it is a regular file, and put back into
// blocking mode.
int OpenRegular(const char* path, int flags, mode_t mode)
{
    int file;
    do {
        file = ::open(path, flags | O_NONBLOCK | O_CLOEXEC, mode);
    } while (file < 0 && errno == EINTR);
    if (file < 0)
        return -1;
    struct stat status {};
    int error = 0;
    if (::fstat(file, &status) != 0) {
        error = errno;
    } else if (!S_ISREG(status.st_mode)) {
        error = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
    } else {
        const int statusFlags = ::fcntl(file, F_GETFL);
        if (statusFlags < 0 || ::fcntl(file, F_SETFL, statusFlags & ~O_NONBLOCK) != 0)
            error = errno;
    }
    if (error != 0) {
        ::close(file);
        errno = error;
        return -1;
    }
    return file;
}

long long FileSize(int file)
{
    struct stat status {};
    return ::fstat(file, &status) == 0 ? static_cast<long long>(status.st_size) : -1;
}

long long ReadSome(int file, char* buffer, size_t size)
{
    return ::read(file, buffer, size);
}

std::FILE* ToStream(int file)
{
    return ::fdopen(file, "rb");
}

#endif

} // namespace

#ifdef _WIN32

int OpenRegularFileForReading(const std::string& path, LinkPolicy links)
{
    return ToDescriptor(OpenRegularHandle(path, GENERIC_READ, OPEN_EXISTING, links), _O_RDONLY | _O_BINARY);
}

// The user's alone as far as the folder's inherited permissions go: Windows has no mode bits to set.
int OpenOwnFileForAppending(const std::string& path)
{
    return ToDescriptor(OpenRegularHandle(path, GENERIC_WRITE, OPEN_ALWAYS, LinkPolicy::Refuse),
                        _O_WRONLY | _O_APPEND | _O_BINARY);
}

void CloseFile(int file)
{
    ::_close(file);
}

#else

int OpenRegularFileForReading(const std::string& path, LinkPolicy links)
{
    return OpenRegular(path.c_str(), O_RDONLY | (links == LinkPolicy::Refuse ? O_NOFOLLOW : 0), 0);
}

int OpenOwnFileForAppending(const std::string& path)
{
    const int file = OpenRegular(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW, 0600);
    if (file < 0)
        return -1;
    // A file someone else planted at the name, writable by all, would take what the program writes.
    struct stat status {};
    if (::fstat(file, &status) != 0 || status.st_uid != ::geteuid()) {
        ::close(file);
        errno = EACCES;
        return -1;
    }
    return file;
}

void CloseFile(int file)
{
    ::close(file);
}

#endif

std::FILE* OpenRegularFileStream(const std::string& path, LinkPolicy links)
{
    const int file = OpenRegularFileForReading(path, links);
    if (file < 0)
        return nullptr;
    std::FILE* stream = ToStream(file);
    if (!stream)
        CloseFile(file);
    return stream;
}

namespace {

enum class WholeRead { Read, TooLarge, Failed };

// Reads the open `file` whole into `bytes`, when it holds no more than `maxSize` bytes; closes it.
WholeRead ReadWholeAndClose(int file, size_t maxSize, std::string& bytes)
{
    const long long size = FileSize(file);
    WholeRead result = size < 0                                          ? WholeRead::Failed
                       : static_cast<unsigned long long>(size) > maxSize ? WholeRead::TooLarge
                                                                         : WholeRead::Read;
    if (result == WholeRead::Read) {
        bytes.resize(static_cast<size_t>(size));
        size_t got = 0;
        while (got < bytes.size()) {
            const long long part = ReadSome(file, bytes.data() + got, bytes.size() - got);
            if (part < 0 && errno == EINTR)
                continue;
            if (part <= 0) {
                // A file that shrank meanwhile is what is left of it.
                if (part < 0)
                    result = WholeRead::Failed;
                break;
            }
            got += static_cast<size_t>(part);
        }
        bytes.resize(got);
    }
    CloseFile(file);
    if (result != WholeRead::Read)
        bytes.clear();
    return result;
}

#ifdef _WIN32

// Why the program's own file could not be opened: what stands at the name, seen without following it.
OwnFileRead WhyNotOpened(const std::string& path)
{
    const DWORD attributes = GetFileAttributesW(_private::Utf8ToUtf16(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? OwnFileRead::Missing
                                                                              : OwnFileRead::Unreadable;
    }
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return OwnFileRead::Link;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return OwnFileRead::NotRegular;
    return OwnFileRead::Unreadable;
}

bool IsOwnFile(int)
{
    return true;
}

#else

OwnFileRead WhyNotOpened(const std::string&)
{
    switch (errno) {
    case ENOENT:
    case ENOTDIR:
        return OwnFileRead::Missing;
    case ELOOP:
        return OwnFileRead::Link;
    case EISDIR:
    case EINVAL:
        return OwnFileRead::NotRegular;
    default:
        return OwnFileRead::Unreadable;
    }
}

bool IsOwnFile(int file)
{
    struct stat status {};
    return ::fstat(file, &status) == 0 && status.st_uid == ::geteuid();
}

#endif

} // namespace

bool ReadRegularFile(const std::string& path, LinkPolicy links, size_t maxSize, std::string& bytes)
{
    bytes.clear();
    const int file = OpenRegularFileForReading(path, links);
    return file >= 0 && ReadWholeAndClose(file, maxSize, bytes) == WholeRead::Read;
}

OwnFileRead ReadOwnFile(const std::string& path, size_t maxSize, std::string& bytes)
{
    bytes.clear();
    const int file = OpenRegularFileForReading(path, LinkPolicy::Refuse);
    if (file < 0)
        return WhyNotOpened(path);
    if (!IsOwnFile(file)) {
        CloseFile(file);
        return OwnFileRead::NotOwn;
    }
    switch (ReadWholeAndClose(file, maxSize, bytes)) {
    case WholeRead::Read:
        return OwnFileRead::Read;
    case WholeRead::TooLarge:
        return OwnFileRead::TooLarge;
    case WholeRead::Failed:
        break;
    }
    return OwnFileRead::Unreadable;
}

} // namespace Vorn
