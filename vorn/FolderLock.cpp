// SPDX-License-Identifier: MIT
#include "vorn/FolderLock.h"

#include "vorn/ContentHash.h"
#include "vorn/Path.h"

#include <chrono>
#include <thread>

#ifdef _WIN32
#include "vorn/detail/Utf16.h"

#include <windows.h>

#include <cstdio>
#include <cwctype>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace Vorn {

#ifdef _WIN32

// A named mutex of the folder's absolute path, compared without case as the system compares names.
CFolderLock::CFolderLock(const std::string& folder, int waitMilliseconds)
{
    std::wstring path = _private::Utf8ToUtf16(AbsolutePath(folder.empty() ? "." : folder));
    for (wchar_t& character : path)
        character = static_cast<wchar_t>(std::towlower(character));
    char name[64];
    std::snprintf(name, sizeof name, "Local\\Quillrun.FolderLock.%016llx",
                  static_cast<unsigned long long>(ContentHash(
                      std::string_view(reinterpret_cast<const char*>(path.data()), path.size() * sizeof(wchar_t)))));
    HANDLE mutex = CreateMutexA(nullptr, FALSE, name);
    if (!mutex)
        return;
    const DWORD waited = WaitForSingleObject(mutex, static_cast<DWORD>(waitMilliseconds));
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
        CloseHandle(mutex);
        return;
    }
    m_mutex = mutex;
    m_held = true;
}

CFolderLock::~CFolderLock()
{
    if (!m_mutex)
        return;
    ReleaseMutex(static_cast<HANDLE>(m_mutex));
    CloseHandle(static_cast<HANDLE>(m_mutex));
}

#else

// flock on the folder itself: it puts no file into the folder (a sync client would carry a lock file to every
// machine), and a lock of a process that died goes with it.
CFolderLock::CFolderLock(const std::string& folder, int waitMilliseconds)
{
    const int descriptor = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMilliseconds);
    for (;;) {
        if (flock(descriptor, LOCK_EX | LOCK_NB) == 0) {
            m_folder = descriptor;
            m_held = true;
            return;
        }
        // Anything but another holder (a file system without locks) is not waited on.
        if (errno != EWOULDBLOCK && errno != EINTR)
            break;
        if (std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    close(descriptor);
}

CFolderLock::~CFolderLock()
{
    if (m_folder >= 0)
        close(m_folder); // the lock goes with the descriptor
}

#endif

} // namespace Vorn
