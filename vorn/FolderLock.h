// SPDX-License-Identifier: MIT
// The writers of one folder's files on this machine, one at a time: a lock on the folder, held while the object
// lives, that every copy of the program takes around its read, merge and replacement of a file there. Without it two
// copies could each check the file, then each rename theirs in, and the first one's change would be gone. Writers on
// other machines are not held back (a share's locks are not relied on), nor are programs that do not take it; their
// changes are merged after the fact.
#pragma once

#include <string>

namespace Vorn {

class CFolderLock {
public:
    // Takes the lock of `folder`, waiting for another holder at most `waitMilliseconds`; where the lock cannot be had
    // in that time, or the folder's file system has no locks, the object holds nothing (Held() is false) and the
    // caller goes on without it.
    CFolderLock(const std::string& folder, int waitMilliseconds);
    ~CFolderLock();
    CFolderLock(const CFolderLock&) = delete;
    CFolderLock& operator=(const CFolderLock&) = delete;

    bool Held() const { return m_held; }

private:
#ifdef _WIN32
    void* m_mutex = nullptr;
#else
    int m_folder = -1;
#endif
    bool m_held = false;
};

} // namespace Vorn
