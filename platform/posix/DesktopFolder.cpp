// SPDX-License-Identifier: MIT
#include "platform/posix/DesktopFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform::Posix {

namespace {

constexpr const char* kFolderName = "quillrun";

std::string SystemReason(int error)
{
    return std::strerror(error);
}

// Makes `path` and the folders above it; false with errno set when one cannot be made.
bool MakeFolders(const std::string& path)
{
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (!part.empty() && part.back() != '/' && ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos)
            return true;
    }
}

} // namespace

std::string XdgBaseFolder(const char* xdgValue, const char* home, const char* belowHome)
{
    // A relative value is invalid and to be ignored.
    if (xdgValue && xdgValue[0] == '/')
        return xdgValue;
    std::string homeFolder = home && home[0] == '/' ? home : "";
    if (homeFolder.empty()) {
        if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir && user->pw_dir[0] == '/')
            homeFolder = user->pw_dir;
    }
    if (homeFolder.empty())
        return {};
    return homeFolder + '/' + belowHome;
}

std::string DesktopFolder(const char* xdgDataHome, const char* home)
{
    const std::string base = XdgBaseFolder(xdgDataHome, home, ".local/share");
    return base.empty() ? base : base + '/' + kFolderName;
}

std::string DesktopFolder()
{
    return DesktopFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
}

EnterResult EnterOwnFolder(const std::string& folder)
{
    if (folder.empty() || folder[0] != '/')
        return {"no home folder to work in"};
    if (!MakeFolders(folder))
        return {folder + ": " + SystemReason(errno)};
    // Opened without following a link in its last step, then checked and entered through that one descriptor, so
    // what was checked is what is entered.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        return {folder + ": " +
                (error == ELOOP || error == ENOTDIR ? "not a folder (a symbolic link or a file is in its place)"
                                                    : SystemReason(error))};
    }
    struct stat info {};
    std::string error;
    if (::fstat(fd, &info) != 0)
        error = folder + ": " + SystemReason(errno);
    else if (info.st_uid != ::getuid())
        error = folder + ": the folder belongs to another user";
    else if (::fchdir(fd) != 0)
        error = folder + ": " + SystemReason(errno);
    ::close(fd);
    return {error};
}

} // namespace Platform::Posix
