// SPDX-License-Identifier: MIT
#include "vorn/log/CLogQueue.h"

namespace Vorn {

void CLogQueue::Push(std::unique_ptr<LogMessage> message)
{
    // Whatever the read index is by the time the lock is held, the message goes to the list that lock guards:
    // if the lists were swapped meanwhile, the worker finds it in the list it drains.
    const uint8_t write = m_readIndex.load() ^ 1;
    std::lock_guard lock(m_locks[write]);
    m_lists[write].push_back(std::move(message));
}

bool CLogQueue::Pop(std::unique_ptr<LogMessage>& message)
{
    const uint8_t read = m_readIndex.load();
    std::lock_guard lock(m_locks[read]);
    if (!m_lists[read].empty()) {
        message = std::move(m_lists[read].front());
        m_lists[read].pop_front();
        return true;
    }
    bool nowEmpty;
    {
        // Both locks, always in the order 0 then 1; the read lock is held already and re-entered.
        std::lock_guard first(m_locks[0]);
        std::lock_guard second(m_locks[1]);
        m_readIndex.store(read ^ 1);
        nowEmpty = m_lists[read ^ 1].empty();
    }
    return nowEmpty ? false : Pop(message);
}

} // namespace Vorn
