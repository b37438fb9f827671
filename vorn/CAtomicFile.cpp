// SPDX-License-Identifier: MIT
#include "vorn/CAtomicFile.h"

#include "vorn/Path.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Vorn {

namespace {

std::string FolderOf(const std::string& path)
{
    const size_t separator = path.rfind(kPathSeparator);
    if (separator == std::string::npos)
        return ".";
    return separator == 0 ? std::string(1, kPathSeparator) : path.substr(0, separator);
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

bool CAtomicFile::Open(const std::string& path)
{
    Discard();
    m_error = 0;
    m_replacedSize = 0;
    m_target = path;

    struct stat status {};
    if (::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) {
        char resolved[PATH_MAX];
        if (!::realpath(path.c_str(), resolved)) {
            m_error = errno;
            return false;
        }
        m_target = resolved;
    }

    mode_t mode = 0666;
    const bool exists = ::stat(m_target.c_str(), &status) == 0;
    if (exists) {
        if (S_ISDIR(status.st_mode)) {
            m_error = EISDIR;
            return false;
        }
        // A file the user may not write is not replaced behind their back.
        if (::access(m_target.c_str(), W_OK) != 0) {
            m_error = errno;
            return false;
        }
        mode = status.st_mode & 07777;
        m_replacedSize = static_cast<size_t>(status.st_size);
    } else if (errno != ENOENT) {
        m_error = errno;
        return false;
    }

    // A name of our own rather than mkstemp's, so that a new file gets the mode the user's umask gives it.
    static std::atomic<unsigned> counter{0};
    const std::string stem = FolderOf(m_target) + kPathSeparator + ".quillrun-" + std::to_string(::getpid()) + "-";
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
    if (exists) {
        ::fchmod(m_file, mode);
        (void)::fchown(m_file, status.st_uid, status.st_gid); // kept where we may
    }
    return true;
}

bool CAtomicFile::Commit(std::string_view contents)
{
    if (m_file < 0) {
        m_error = EBADF;
        return false;
    }
    if (!WriteAll(m_file, contents) || ::fsync(m_file) != 0) {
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
    if (::rename(m_temporary.c_str(), m_target.c_str()) != 0) {
        m_error = errno;
        Discard();
        return false;
    }
    m_temporary.clear();
    // The rename itself is on disk once the folder is.
    const int folder = ::open(FolderOf(m_target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

} // namespace Vorn
