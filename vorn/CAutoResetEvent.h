// SPDX-License-Identifier: MIT
// An event that stays set until one test sees it, which clears it again.
#pragma once

#include <mutex>

namespace Vorn {

class CAutoResetEvent {
public:
    void Set()
    {
        std::lock_guard lock(m_mutex);
        m_set = true;
    }
    // True when the event was set; the test that sees it also clears it. Never waits.
    bool TestAndReset()
    {
        std::lock_guard lock(m_mutex);
        const bool wasSet = m_set;
        m_set = false;
        return wasSet;
    }

private:
    std::mutex m_mutex;
    bool m_set = false;
};

} // namespace Vorn
