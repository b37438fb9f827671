// SPDX-License-Identifier: MIT
#include "platform/posix/PosixInstanceRegistry.h"

#include "platform/posix/PosixRemoteWindow.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {

using Clock = PosixRemoteWindow::Clock;

// Every dialog is of the one Windows dialog class; windows of no other class are published.
constexpr std::string_view kDialogClassName = "#32770";
// How long one look waits for the answer of a window that took the connection.
constexpr std::chrono::milliseconds kAnswerTime{1000};
// How often a waiting start looks again and tries the lock.
constexpr std::chrono::milliseconds kRetryInterval{20};

// A name as one file name in the runtime folder.
std::string FileName(std::string_view name)
{
    std::string file(name);
    std::replace(file.begin(), file.end(), '/', '_');
    std::replace(file.begin(), file.end(), '\0', '_');
    return file;
}

bool IsPrivateDirectory(const struct stat& info)
{
    return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 0077) == 0 &&
           (info.st_mode & 0700) == 0700;
}

} // namespace

PosixInstanceRegistry::PosixInstanceRegistry(std::chrono::milliseconds handOverWait) : m_handOverWait(handOverWait)
{}

PosixInstanceRegistry::PosixInstanceRegistry(PosixInstanceRegistry&& other) noexcept
    : m_handOverWait(other.m_handOverWait), m_directory(std::move(other.m_directory)),
      m_heldLocks(std::exchange(other.m_heldLocks, {})), m_contendedLock(std::exchange(other.m_contendedLock, -1))
{}

PosixInstanceRegistry::~PosixInstanceRegistry()
{
    for (int fd : m_heldLocks)
        ::close(fd);
    if (m_contendedLock >= 0)
        ::close(m_contendedLock);
}

std::string PosixInstanceRegistry::RuntimeDirectory()
{
    return RuntimeDirectory(std::getenv("XDG_RUNTIME_DIR"), "/tmp");
}

std::string PosixInstanceRegistry::RuntimeDirectory(const char* xdgRuntimeDir, const std::string& fallbackParent)
{
    struct stat info {};
    if (xdgRuntimeDir && xdgRuntimeDir[0] == '/' && ::stat(xdgRuntimeDir, &info) == 0 && IsPrivateDirectory(info))
        return xdgRuntimeDir;

    const std::string fallback = fallbackParent + "/quillrun-" + std::to_string(::getuid());
    if (::mkdir(fallback.c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    // Anyone may have made it first in a shared folder: it counts only as this user's own closed directory.
    if (::lstat(fallback.c_str(), &info) != 0 || !IsPrivateDirectory(info))
        return {};
    return fallback;
}

std::string PosixInstanceRegistry::SocketPath(std::string_view directory, std::string_view title)
{
    return std::string(directory) + '/' + FileName(title) + ".socket";
}

bool PosixInstanceRegistry::PeerIsThisUser(int socket)
{
    ucred credentials{};
    socklen_t length = sizeof credentials;
    return ::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 && credentials.uid == ::getuid();
}

bool PosixInstanceRegistry::CreateMutex(std::string_view name)
{
    // Without a safe folder there is no name to hold: this copy runs as a copy of its own.
    const std::string directory = RuntimeDirectory();
    if (directory.empty())
        return false;
    const std::string path = directory + '/' + FileName(name) + ".lock";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    m_directory = directory;
    if (m_contendedLock >= 0) {
        ::close(m_contendedLock);
        m_contendedLock = -1;
    }
    // A lock of its own open file description: a second open, even in this process, finds it held.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        m_heldLocks.push_back(fd);
        return false;
    }
    if (errno != EWOULDBLOCK) {
        ::close(fd);
        return false;
    }
    m_contendedLock = fd;
    return true;
}

void PosixInstanceRegistry::ReleaseMutex()
{}

bool PosixInstanceRegistry::TakeContendedLock()
{
    if (m_contendedLock < 0 || ::flock(m_contendedLock, LOCK_EX | LOCK_NB) != 0)
        return false;
    m_heldLocks.push_back(m_contendedLock);
    m_contendedLock = -1;
    return true;
}

std::unique_ptr<IRemoteWindow> PosixInstanceRegistry::FindWindow(std::string_view className, std::string_view title)
{
    if (className != kDialogClassName)
        return nullptr;
    const std::string directory = RuntimeDirectory();
    if (directory.empty())
        return nullptr;
    const std::string path = SocketPath(directory, title);
    const bool waiting = m_contendedLock >= 0;
    const Clock::time_point giveUp = Clock::now() + (waiting ? m_handOverWait : std::chrono::milliseconds(0));

    for (;;) {
        // Only a live copy's event loop answers: a killed copy's socket file refuses the connection, and a copy
        // being killed closes it unanswered.
        if (auto window = PosixRemoteWindow::Connect(path); window && window->AskIsIconic()) {
            const Clock::time_point answerBy = std::max(giveUp, Clock::now() + kAnswerTime);
            for (;;) {
                const auto reply = window->AwaitIsIconic(std::min(answerBy, Clock::now() + kRetryInterval));
                if (reply == PosixRemoteWindow::Reply::Iconic || reply == PosixRemoteWindow::Reply::NotIconic)
                    return window;
                if (reply == PosixRemoteWindow::Reply::Closed)
                    break;
                if (TakeContendedLock() || Clock::now() >= answerBy)
                    return nullptr;
            }
        }
        if (!waiting || TakeContendedLock() || Clock::now() >= giveUp)
            return nullptr;
        std::this_thread::sleep_for(kRetryInterval);
    }
}

} // namespace Platform
