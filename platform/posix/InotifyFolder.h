// SPDX-License-Identifier: MIT
// The Linux kernel's notification of changes in one folder (inotify), read from a descriptor that the caller's event
// loop watches for input.
#pragma once

#include <functional>
#include <string>

namespace Platform::Posix {

class InotifyFolder {
public:
    InotifyFolder();
    ~InotifyFolder();
    InotifyFolder(const InotifyFolder&) = delete;
    InotifyFolder& operator=(const InotifyFolder&) = delete;

    // The descriptor to watch for input; -1 when the system gave none.
    int Descriptor() const { return m_descriptor; }
    // Watches `folder` in place of any folder before; false when it cannot be watched.
    [[nodiscard]] bool Watch(const std::string& folder);
    void Stop();
    // Reads what is waiting on the descriptor, without blocking, and calls `changed` with each entry's name that
    // was written, created, renamed in or out, deleted or had its attributes changed; with an empty name when
    // events were lost or the folder itself was deleted or moved (its watch then ends).
    void ReadEvents(const std::function<void(const std::string& name)>& changed);

private:
    int m_descriptor = -1;
    int m_watch = -1;
};

} // namespace Platform::Posix
