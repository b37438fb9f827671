// SPDX-License-Identifier: MIT
// One running copy per user, with plain POSIX calls, so a start that hands over sets up none of the window system:
// a lock file in the user's private runtime folder, held for the life of the process, marks the running copy, and
// that copy's main window answers on a local socket beside the lock (the listening side is the window system's).
#pragma once

#include "platform/IInstanceRegistry.h"

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

class PosixInstanceRegistry : public IInstanceRegistry {
public:
    // How long a start that finds the lock held waits for the holder's window to answer.
    static constexpr std::chrono::milliseconds kHandOverWait{10000};

    explicit PosixInstanceRegistry(std::chrono::milliseconds handOverWait = kHandOverWait);
    ~PosixInstanceRegistry() override;
    PosixInstanceRegistry(const PosixInstanceRegistry&) = delete;
    PosixInstanceRegistry& operator=(const PosixInstanceRegistry&) = delete;
    // Takes over what `other` holds, its locks among it, so one start can look for a running copy before the window
    // system is loaded and keep the lock it took for the window it then makes.
    PosixInstanceRegistry(PosixInstanceRegistry&& other) noexcept;

    // Takes the lock of `name`; true when another open of the lock file holds it. The file stays open either way.
    bool CreateMutex(std::string_view name) override;
    // The lock stays held until the process ends, as a handle kept open would.
    void ReleaseMutex() override;
    // The window with this class and title, found only once it answers. After a CreateMutex that found its lock
    // held, waits for the holder's window up to the hand-over wait while the holder keeps the lock: its window may
    // not listen yet, or a dying holder's socket may take a connection it never serves. When the lock comes free
    // meanwhile, this registry takes it and gives null: this process is the first copy now. Otherwise one look.
    std::unique_ptr<IRemoteWindow> FindWindow(std::string_view className, std::string_view title) override;

    // True while this registry holds a lock.
    bool HoldsLock() const { return !m_heldLocks.empty(); }
    // The folder of the locks, where this copy's window listens.
    const std::string& Directory() const { return m_directory; }

    // The private folder of locks and sockets: $XDG_RUNTIME_DIR when it is this user's and closed to others,
    // else <fallbackParent>/quillrun-<uid>, made when missing and checked; empty when neither is safe.
    static std::string RuntimeDirectory();
    static std::string RuntimeDirectory(const char* xdgRuntimeDir, const std::string& fallbackParent);
    // Where the window with this title listens, in `directory`.
    static std::string SocketPath(std::string_view directory, std::string_view title);
    // True when the process at the other end of the connected local `socket` runs as this user.
    static bool PeerIsThisUser(int socket);

private:
    // Takes the lock that CreateMutex found held, when it has come free.
    bool TakeContendedLock();

    std::chrono::milliseconds m_handOverWait;
    std::string m_directory;
    std::vector<int> m_heldLocks;
    int m_contendedLock = -1; // the lock file that another holder had at the last CreateMutex
};

} // namespace Platform
