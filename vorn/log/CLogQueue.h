// SPDX-License-Identifier: MIT
// The log writer's double-buffered queue: producers append to one list while the worker drains the other, each
// list under its own lock.
#pragma once

#include "vorn/log/LogMessage.h"

#include <atomic>
#include <cstdint>
#include <mutex>

namespace Vorn {

class CLogQueue {
public:
    CLogQueue() = default;
    // Frees what was never taken.
    ~CLogQueue();
    CLogQueue(const CLogQueue&) = delete;
    CLogQueue& operator=(const CLogQueue&) = delete;

    // Any thread: appends to the list that is not being drained.
    void Push(QueuedMessagePtr message);
    // The draining thread only: takes the oldest message of the read list, swapping the lists when it is empty.
    // False when both are empty.
    bool Pop(QueuedMessagePtr& message);

private:
    // First in, first out, linked through the messages themselves: an append allocates nothing.
    struct List {
        QueuedMessage* head = nullptr;
        QueuedMessage* tail = nullptr;
        bool Empty() const { return head == nullptr; }
    };

    List m_lists[2];
    std::recursive_mutex m_locks[2];
    std::atomic<uint8_t> m_readIndex{0};
};

} // namespace Vorn
