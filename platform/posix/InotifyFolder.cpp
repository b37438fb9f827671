// SPDX-License-Identifier: MIT
#include "platform/posix/InotifyFolder.h"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <sys/inotify.h>
#include <unistd.h>

namespace Platform::Posix {

namespace {

// Writes finished, entries made, renamed in or out and deleted; writes in progress too, so that a change is not
// read before its writer paused.
constexpr uint32_t kEntryEvents =
    IN_CLOSE_WRITE | IN_MODIFY | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE | IN_ATTRIB;
constexpr uint32_t kFolderEvents = IN_DELETE_SELF | IN_MOVE_SELF;

} // namespace

InotifyFolder::InotifyFolder() : m_descriptor(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
{}

InotifyFolder::~InotifyFolder()
{
    if (m_descriptor >= 0)
        close(m_descriptor);
}

bool InotifyFolder::Watch(const std::string& folder)
{
    Stop();
    if (m_descriptor < 0)
        return false;
    m_watch = inotify_add_watch(m_descriptor, folder.c_str(), kEntryEvents | kFolderEvents | IN_ONLYDIR);
    return m_watch >= 0;
}

void InotifyFolder::Stop()
{
    if (m_watch >= 0)
        inotify_rm_watch(m_descriptor, m_watch);
    m_watch = -1;
}

void InotifyFolder::ReadEvents(const std::function<void(const std::string& name)>& changed)
{
    if (m_descriptor < 0)
        return;
    alignas(inotify_event) char buffer[16 * 1024];
    for (;;) {
        const ssize_t length = read(m_descriptor, buffer, sizeof buffer);
        if (length < 0 && errno == EINTR)
            continue;
        if (length <= 0)
            return;
        for (size_t offset = 0; offset + sizeof(inotify_event) <= static_cast<size_t>(length);) {
            inotify_event event;
            std::memcpy(&event, buffer + offset, sizeof event);
            const char* name = buffer + offset + sizeof event;
            offset += sizeof event + event.len;
            if (event.mask & IN_Q_OVERFLOW) {
                changed({});
                continue;
            }
            // Events of a folder watched before, still in the queue, and the end of a watch that Stop asked for.
            if (event.wd != m_watch || m_watch < 0)
                continue;
            if (event.mask & (kFolderEvents | IN_IGNORED)) {
                if (event.mask & IN_MOVE_SELF)
                    Stop();
                else
                    m_watch = -1;
                changed({});
            } else if (event.len > 0) {
                changed(std::string(name, strnlen(name, event.len)));
            }
        }
    }
}

} // namespace Platform::Posix
