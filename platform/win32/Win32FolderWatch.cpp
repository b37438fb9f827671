// SPDX-License-Identifier: MIT
#include "platform/win32/Win32FolderWatch.h"

#include "platform/win32/Win32Text.h"

#include <cstddef>
#include <cstring>

namespace Platform {

namespace {

// Posted by the reader thread when it left names to deliver.
constexpr UINT kChangedMessage = WM_APP + 1;

constexpr DWORD kNotifyFilter = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_SIZE |
                                FILE_NOTIFY_CHANGE_ATTRIBUTES | FILE_NOTIFY_CHANGE_CREATION;

bool IsOnNetworkDrive(const std::wstring& folder)
{
    if (folder.size() >= 2 && (folder[0] == L'\\' || folder[0] == L'/') && (folder[1] == L'\\' || folder[1] == L'/'))
        return true; // a UNC path: a share
    if (folder.size() < 2 || folder[1] != L':')
        return false;
    const std::wstring root = folder.substr(0, 2) + L"\\";
    return GetDriveTypeW(root.c_str()) == DRIVE_REMOTE;
}

} // namespace

Win32FolderWatch::Win32FolderWatch(IFolderWatchEvents& events)
    : m_events(events), m_window([this](UINT message, WPARAM, LPARAM) {
          if (message != kChangedMessage)
              return false;
          Deliver();
          return true;
      })
{}

Win32FolderWatch::~Win32FolderWatch()
{
    Stop();
}

bool Win32FolderWatch::Watch(const std::string& folder)
{
    Stop();
    const std::wstring wide = Widen(folder);
    if (!m_window.Handle() || IsOnNetworkDrive(wide))
        return false;
    m_folder = CreateFileW(wide.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
    m_stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    m_overlapped = {};
    m_overlapped.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // The first request is made here, so that every change after the watch began is seen; the reader thread makes
    // the later ones.
    if (m_folder == INVALID_HANDLE_VALUE || !m_stop || !m_overlapped.hEvent || !AskForChanges()) {
        Stop();
        return false;
    }
    m_reader = std::thread([this] { ReadChanges(); });
    return true;
}

void Win32FolderWatch::Stop()
{
    if (m_reader.joinable()) {
        SetEvent(m_stop);
        m_reader.join();
    }
    if (m_stop)
        CloseHandle(m_stop);
    m_stop = nullptr;
    if (m_folder != INVALID_HANDLE_VALUE)
        CloseHandle(m_folder);
    m_folder = INVALID_HANDLE_VALUE;
    if (m_overlapped.hEvent)
        CloseHandle(m_overlapped.hEvent);
    m_overlapped = {};
    // What the reader found before the stop is not told; a message it posted finds nothing.
    std::lock_guard lock(m_mutex);
    m_changed.clear();
}

bool Win32FolderWatch::AskForChanges()
{
    ResetEvent(m_overlapped.hEvent);
    return ReadDirectoryChangesW(m_folder, m_buffer, sizeof m_buffer, FALSE, kNotifyFilter, nullptr, &m_overlapped,
                                 nullptr);
}

void Win32FolderWatch::ReadChanges()
{
    for (;;) {
        const HANDLE waits[] = {m_overlapped.hEvent, m_stop};
        if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0) {
            CancelIoEx(m_folder, &m_overlapped);
            DWORD ignored = 0;
            GetOverlappedResult(m_folder, &m_overlapped, &ignored, TRUE);
            return;
        }
        std::vector<std::string> changed;
        bool ended = false;
        DWORD length = 0;
        if (!GetOverlappedResult(m_folder, &m_overlapped, &length, FALSE)) {
            // Changes were dropped (ERROR_NOTIFY_ENUM_DIR), or the folder went away: the caller looks anew.
            changed.emplace_back();
            ended = GetLastError() != ERROR_NOTIFY_ENUM_DIR;
        } else if (length == 0) {
            // More changes than the buffer held: any entry may have changed.
            changed.emplace_back();
        } else {
            for (size_t offset = 0;;) {
                FILE_NOTIFY_INFORMATION information;
                std::memcpy(&information, m_buffer + offset, sizeof information);
                const auto* name =
                    reinterpret_cast<const wchar_t*>(m_buffer + offset + offsetof(FILE_NOTIFY_INFORMATION, FileName));
                changed.push_back(Narrow(std::wstring_view(name, information.FileNameLength / sizeof(wchar_t))));
                if (information.NextEntryOffset == 0 || offset + information.NextEntryOffset >= length)
                    break;
                offset += information.NextEntryOffset;
            }
        }
        // The next request before the handing over, so that no change falls between two requests unseen.
        if (!ended && !AskForChanges()) {
            changed.emplace_back();
            ended = true;
        }
        bool post = false;
        {
            std::lock_guard lock(m_mutex);
            post = m_changed.empty();
            m_changed.insert(m_changed.end(), changed.begin(), changed.end());
        }
        if (post)
            PostMessageW(m_window.Handle(), kChangedMessage, 0, 0);
        if (ended)
            return;
    }
}

void Win32FolderWatch::Deliver()
{
    std::vector<std::string> changed;
    {
        std::lock_guard lock(m_mutex);
        changed.swap(m_changed);
    }
    for (const std::string& name : changed)
        m_events.OnFolderChanged(name);
}

} // namespace Platform
