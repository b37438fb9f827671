// SPDX-License-Identifier: MIT
#include "vorn/CAtomicFile.h"

#include "vorn/Path.h"
#include "vorn/SystemError.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <optional>

#ifdef _WIN32
#include "vorn/detail/Utf16.h"

#include <windows.h>

#include <aclapi.h>

#include <vector>
#else
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#endif

namespace Vorn {

namespace {

#ifdef _WIN32
// The system takes '/' for a separator as well.
constexpr const char* kSeparators = "\\/";
#else
constexpr const char* kSeparators = "/";
#endif

std::string FolderOf(const std::string& path)
{
    const size_t separator = path.find_last_of(kSeparators);
    if (separator == std::string::npos)
        return ".";
    return separator == 0 ? std::string(1, kPathSeparator) : path.substr(0, separator);
}

// A temporary file is named ".quillrun-<process id>-<number>.tmp".
constexpr std::string_view kTemporaryPrefix = ".quillrun-";
constexpr std::string_view kTemporarySuffix = ".tmp";

// Beside the target, so that putting it in place is a rename within one folder.
std::string TemporaryStem(const std::string& target, unsigned long processId)
{
    return FolderOf(target) + kPathSeparator + std::string(kTemporaryPrefix) + std::to_string(processId) + "-";
}

// A number as std::to_string writes it: digits alone, no leading zero.
std::optional<unsigned long> Decimal(std::string_view text)
{
    if (text.empty() || (text.size() > 1 && text.front() == '0'))
        return std::nullopt;
    unsigned long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// The process id in the name of one of our temporary files; 0 for a name of any other form.
unsigned long TemporaryOwner(std::string_view name)
{
    if (!name.starts_with(kTemporaryPrefix) || !name.ends_with(kTemporarySuffix))
        return 0;
    name = name.substr(kTemporaryPrefix.size(), name.size() - kTemporaryPrefix.size() - kTemporarySuffix.size());
    const size_t dash = name.find('-');
    if (dash == std::string_view::npos || !Decimal(name.substr(dash + 1)))
        return 0;
    return Decimal(name.substr(0, dash)).value_or(0);
}

} // namespace

#ifdef _WIN32

namespace {

using _private::Utf16ToUtf8;
using _private::Utf8ToUtf16;

int LastError()
{
    return static_cast<int>(GetLastError());
}

// The path a symbolic link or junction leads to; false when it leads nowhere.
bool ResolveLink(std::wstring& path)
{
    const HANDLE file = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    std::wstring resolved(32768, L'\0');
    const DWORD length =
        GetFinalPathNameByHandleW(file, resolved.data(), static_cast<DWORD>(resolved.size()), FILE_NAME_NORMALIZED);
    const DWORD error = GetLastError();
    CloseHandle(file);
    if (length == 0 || length >= resolved.size()) {
        SetLastError(length == 0 ? error : ERROR_FILENAME_EXCED_RANGE);
        return false;
    }
    resolved.resize(length);
    path = std::move(resolved);
    return true;
}

// Whether process `id` runs. An id that names no process cannot be opened at all; a process we may not open runs.
bool ProcessRuns(DWORD id)
{
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
    if (!process)
        return GetLastError() != ERROR_INVALID_PARAMETER;
    // An ended process whose handle someone still holds keeps its id; its exit code is then no longer STILL_ACTIVE.
    DWORD code = 0;
    const bool runs = !GetExitCodeProcess(process, &code) || code == STILL_ACTIVE;
    CloseHandle(process);
    return runs;
}

// True when the user this process runs as owns the file.
bool OwnedByUs(const std::wstring& path)
{
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                              nullptr, &descriptor) != ERROR_SUCCESS)
        return false;
    bool ours = false;
    HANDLE token = nullptr;
    if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
        DWORD size = 0;
        GetTokenInformation(token, TokenUser, nullptr, 0, &size);
        std::vector<unsigned char> user(size);
        if (size != 0 && GetTokenInformation(token, TokenUser, user.data(), size, &size))
            ours = EqualSid(owner, reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid) != FALSE;
        CloseHandle(token);
    }
    LocalFree(descriptor);
    return ours;
}

// Removes the temporary files that processes of this user left in `folder` when they were killed in the middle of
// a replacement: files (never links or junctions) of the name our temporaries have, whose process no longer runs.
void RemoveStaleTemporaries(const std::string& folder)
{
    const std::wstring wideFolder = Utf8ToUtf16(folder) + L"\\";
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW((wideFolder + L".quillrun-*.tmp").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0)
            continue;
        const unsigned long owner = TemporaryOwner(Utf16ToUtf8(found.cFileName));
        if (owner == 0 || owner > MAXDWORD || ProcessRuns(static_cast<DWORD>(owner)))
            continue;
        const std::wstring path = wideFolder + found.cFileName;
        if (OwnedByUs(path))
            DeleteFileW(path.c_str());
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

bool WriteAll(HANDLE file, std::string_view contents)
{
    while (!contents.empty()) {
        const DWORD part = contents.size() < (1u << 30) ? static_cast<DWORD>(contents.size()) : (1u << 30);
        DWORD written = 0;
        if (!WriteFile(file, contents.data(), part, &written, nullptr))
            return false;
        contents.remove_prefix(written);
    }
    return true;
}

} // namespace

CAtomicFile::~CAtomicFile()
{
    Discard();
}

void CAtomicFile::Discard()
{
    if (m_file) {
        CloseHandle(m_file);
        m_file = nullptr;
    }
    if (!m_temporary.empty()) {
        DeleteFileW(Utf8ToUtf16(m_temporary).c_str());
        m_temporary.clear();
    }
}

bool CAtomicFile::Open(const std::string& path, Target kind)
{
    Discard();
    m_error = 0;
    m_replacedSize = 0;
    m_target = path;
    m_replaceByName = kind == Target::OwnFile;

    std::wstring target = Utf8ToUtf16(path);
    DWORD attributes = GetFileAttributesW(target.c_str());
    const bool link = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    if (link && !m_replaceByName) {
        if (!ResolveLink(target)) {
            m_error = LastError();
            return false;
        }
        m_target = Utf16ToUtf8(target);
        attributes = GetFileAttributesW(target.c_str());
    }

    if (attributes != INVALID_FILE_ATTRIBUTES) {
        // A file the user may not write (a folder, read-only, or closed to them) is not replaced behind their back.
        // The read-only attribute is looked at by itself: Wine, run as root, opens such a file for writing all the
        // same.
        if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) {
            m_error = ERROR_ACCESS_DENIED;
            return false;
        }
        // Opening it for writing changes nothing in it; a link that is itself to be replaced is not opened, as
        // that would reach what it leads to.
        if (!(link && m_replaceByName)) {
            const HANDLE existing =
                CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (existing == INVALID_HANDLE_VALUE) {
                m_error = LastError();
                return false;
            }
            LARGE_INTEGER size;
            if (GetFileSizeEx(existing, &size))
                m_replacedSize = static_cast<size_t>(size.QuadPart);
            CloseHandle(existing);
        }
    } else if (GetLastError() != ERROR_FILE_NOT_FOUND) {
        m_error = LastError();
        return false;
    }

    RemoveStaleTemporaries(FolderOf(m_target));
    static std::atomic<unsigned> counter{0};
    const std::string stem = TemporaryStem(m_target, GetCurrentProcessId());
    for (int attempt = 0; attempt < 100 && !m_file; ++attempt) {
        std::string candidate = stem + std::to_string(counter.fetch_add(1)) + ".tmp";
        const HANDLE file = CreateFileW(Utf8ToUtf16(candidate).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            m_file = file;
            m_temporary = std::move(candidate);
        } else if (GetLastError() != ERROR_FILE_EXISTS) {
            break;
        }
    }
    if (!m_file) {
        m_error = LastError();
        return false;
    }
    return true;
}

bool CAtomicFile::Write(std::string_view part)
{
    if (!m_file) {
        m_error = ERROR_INVALID_HANDLE;
        return false;
    }
    if (!WriteAll(m_file, part)) {
        m_error = LastError();
        Discard();
        return false;
    }
    return true;
}

bool CAtomicFile::Commit(std::string_view contents, const ReplaceCheck& beforeReplace)
{
    m_declined = false;
    if (!m_file) {
        m_error = ERROR_INVALID_HANDLE;
        return false;
    }
    if (!WriteAll(m_file, contents) || (m_flush && !FlushFileBuffers(m_file))) {
        m_error = LastError();
        Discard();
        return false;
    }
    const BOOL closed = CloseHandle(m_file);
    m_file = nullptr;
    if (!closed) {
        m_error = LastError();
        Discard();
        return false;
    }
    if (beforeReplace && !beforeReplace(contents)) {
        m_error = 0;
        m_declined = true;
        Discard();
        return false;
    }
    // ReplaceFileW keeps the old file's attributes and security; it fails where there is no old file, and on file
    // systems that cannot do it, where a plain rename does the job. A file of the program's own keeps nothing of
    // what was at its name: the rename alone replaces it, a link there included.
    const std::wstring target = Utf8ToUtf16(m_target);
    const std::wstring temporary = Utf8ToUtf16(m_temporary);
    if ((m_replaceByName || !ReplaceFileW(target.c_str(), temporary.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                                          nullptr, nullptr)) &&
        !MoveFileExW(temporary.c_str(), target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | (m_flush ? MOVEFILE_WRITE_THROUGH : 0))) {
        m_error = LastError();
        Discard();
        return false;
    }
    m_temporary.clear();
    return true;
}

#else

namespace {

// Removes the temporary files that processes of this user left in `folder` when they were killed in the middle of
// a replacement: regular files (never links) of the name our temporaries have, whose process no longer runs.
void RemoveStaleTemporaries(const std::string& folder)
{
    DIR* listing = ::opendir(folder.c_str());
    if (!listing)
        return;
    const int folderFile = ::dirfd(listing);
    const uid_t user = ::geteuid();
    while (const dirent* entry = ::readdir(listing)) {
        const unsigned long owner = TemporaryOwner(entry->d_name);
        if (owner == 0 || owner > static_cast<unsigned long>(std::numeric_limits<pid_t>::max()))
            continue;
        struct stat status {};
        if (::fstatat(folderFile, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode) ||
            status.st_uid != user)
            continue;
        if (::kill(static_cast<pid_t>(owner), 0) == -1 && errno == ESRCH)
            (void)::unlinkat(folderFile, entry->d_name, 0);
    }
    ::closedir(listing);
}

bool WriteAll(int file, std::string_view contents)
{
    while (!contents.empty()) {
        const ssize_t written = ::write(file, contents.data(), contents.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        contents.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

} // namespace

CAtomicFile::~CAtomicFile()
{
    Discard();
}

void CAtomicFile::Discard()
{
    if (m_file >= 0) {
        ::close(m_file);
        m_file = -1;
    }
    if (!m_temporary.empty()) {
        ::unlink(m_temporary.c_str());
        m_temporary.clear();
    }
}

bool CAtomicFile::Open(const std::string& path, Target kind)
{
    Discard();
    m_error = 0;
    m_replacedSize = 0;
    m_target = path;

    struct stat status {};
    const bool ownFile = kind == Target::OwnFile;
    if (!ownFile && ::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) {
        char resolved[PATH_MAX];
        if (!::realpath(path.c_str(), resolved)) {
            m_error = errno;
            return false;
        }
        m_target = resolved;
    }

    // A file of the program's own is looked at as it stands, a link as a link.
    mode_t mode = ownFile ? 0600 : 0666;
    const bool exists = (ownFile ? ::lstat(m_target.c_str(), &status) : ::stat(m_target.c_str(), &status)) == 0;
    const bool regular = exists && S_ISREG(status.st_mode);
    if (exists) {
        if (S_ISDIR(status.st_mode)) {
            m_error = EISDIR;
            return false;
        }
        // A file the user may not write is not replaced behind their back.
        if ((regular || !ownFile) && ::access(m_target.c_str(), W_OK) != 0) {
            m_error = errno;
            return false;
        }
        if (!ownFile)
            mode = status.st_mode & 07777;
        m_replacedSize = regular ? static_cast<size_t>(status.st_size) : 0;
    } else if (errno != ENOENT) {
        m_error = errno;
        return false;
    }

    RemoveStaleTemporaries(FolderOf(m_target));
    // A name of our own rather than mkstemp's, so that a new file gets the mode the user's umask gives it.
    static std::atomic<unsigned> counter{0};
    const std::string stem = TemporaryStem(m_target, static_cast<unsigned long>(::getpid()));
    for (int attempt = 0; attempt < 100 && m_file < 0; ++attempt) {
        std::string candidate = stem + std::to_string(counter.fetch_add(1)) + ".tmp";
        const int file = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (file >= 0) {
            m_file = file;
            m_temporary = std::move(candidate);
        } else if (errno != EEXIST) {
            break;
        }
    }
    if (m_file < 0) {
        m_error = errno;
        return false;
    }
    if (exists && !ownFile) {
        ::fchmod(m_file, mode);
        (void)::fchown(m_file, status.st_uid, status.st_gid); // kept where we may
    }
    return true;
}

bool CAtomicFile::Write(std::string_view part)
{
    if (m_file < 0) {
        m_error = EBADF;
        return false;
    }
    if (!WriteAll(m_file, part)) {
        m_error = errno;
        Discard();
        return false;
    }
    return true;
}

bool CAtomicFile::Commit(std::string_view contents, const ReplaceCheck& beforeReplace)
{
    m_declined = false;
    if (m_file < 0) {
        m_error = EBADF;
        return false;
    }
    if (!WriteAll(m_file, contents) || (m_flush && ::fsync(m_file) != 0)) {
        m_error = errno;
        Discard();
        return false;
    }
    if (::close(m_file) != 0) {
        m_file = -1;
        m_error = errno;
        Discard();
        return false;
    }
    m_file = -1;
    if (beforeReplace && !beforeReplace(contents)) {
        m_error = 0;
        m_declined = true;
        Discard();
        return false;
    }
    if (::rename(m_temporary.c_str(), m_target.c_str()) != 0) {
        m_error = errno;
        Discard();
        return false;
    }
    m_temporary.clear();
    if (!m_flush)
        return true;
    // The rename itself is on disk once the folder is.
    const int folder = ::open(FolderOf(m_target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

#endif

bool CAtomicFile::Commit(std::string_view contents)
{
    return Commit(contents, {});
}

std::string CAtomicFile::ErrorText() const
{
    return m_error == 0 ? std::string() : SystemErrorText(m_error);
}

} // namespace Vorn
