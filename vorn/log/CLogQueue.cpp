// SPDX-License-Identifier: MIT
#include "vorn/log/CLogQueue.h"

namespace Vorn {

CLogQueue::~CLogQueue()
{
    for (List& list : m_lists) {
        while (QueuedMessage* message = list.head) {
            list.head = message->m_next;
            QueuedMessageDeleter()(message);
        }
    }
}

void CLogQueue::Push(QueuedMessagePtr message)
{
    // Whatever the read index is by the time the lock is held, the message goes to the list that lock guards:
    // if the lists were swapped meanwhile, the worker finds it in the list it drains.
    const uint8_t write = m_readIndex.load() ^ 1;
    QueuedMessage* appended = message.release();
    std::lock_guard lock(m_locks[write]);
    List& list = m_lists[write];
    if (list.tail)
        list.tail->m_next = appended;
    else
        list.head = appended;
    list.tail = appended;
}

bool CLogQueue::Pop(QueuedMessagePtr& message)
{
    const uint8_t read = m_readIndex.load();
    std::lock_guard lock(m_locks[read]);
    List& list = m_lists[read];
    if (QueuedMessage* oldest = list.head) {
        list.head = oldest->m_next;
        if (!list.head)
            list.tail = nullptr;
        oldest->m_next = nullptr;
        message.reset(oldest);
        return true;
    }
    bool nowEmpty;
    {
        // Both locks, always in the order 0 then 1; the read lock is held already and re-entered.
        std::lock_guard first(m_locks[0]);
        std::lock_guard second(m_locks[1]);
        m_readIndex.store(read ^ 1);
        nowEmpty = m_lists[read ^ 1].Empty();
    }
    return nowEmpty ? false : Pop(message);
}

} // namespace Vorn
