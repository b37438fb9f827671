// SPDX-License-Identifier: MIT
// The folder watch of the Win32 port: ReadDirectoryChangesW on a thread of its own, whose findings are handed to the
// program's thread through a message window. A folder on a network drive gets no watch: its server reports other
// machines' writes late or never, so the caller's poll serves it.
#pragma once

#include "platform/IFolderWatch.h"
#include "platform/win32/Win32MessageWindow.h"

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Platform {

class Win32FolderWatch : public IFolderWatch {
public:
    explicit Win32FolderWatch(IFolderWatchEvents& events);
    ~Win32FolderWatch() override;

    bool Watch(const std::string& folder) override;
    void Stop() override;

private:
    // Asks for the folder's next changes; they are waited for on m_overlapped's event.
    bool AskForChanges();
    void ReadChanges();
    void Deliver();

    IFolderWatchEvents& m_events;
    Win32MessageWindow m_window;
    HANDLE m_folder = INVALID_HANDLE_VALUE;
    HANDLE m_stop = nullptr;
    OVERLAPPED m_overlapped = {};
    // The system writes the changes here while a request is out; DWORD-aligned, as it wants.
    alignas(DWORD) char m_buffer[32 * 1024];
    std::thread m_reader;
    std::mutex m_mutex;
    std::vector<std::string> m_changed; // names to deliver, an empty one for a rescan; guarded by m_mutex
};

} // namespace Platform
