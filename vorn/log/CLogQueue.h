// SPDX-License-Identifier: MIT
// The log writer's double-buffered queue: producers append to one list while the worker drains the other, each
// list under its own lock.
#pragma once

#include "vorn/log/LogMessage.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

namespace Vorn {

class CLogQueue {
public:
    // Any thread: appends to the list that is not being drained.
    void Push(std::unique_ptr<LogMessage> message);
    // The draining thread only: takes the oldest message of the read list, swapping the lists when it is empty.
    // False when both are empty.
    bool Pop(std::unique_ptr<LogMessage>& message);

private:
    std::deque<std::unique_ptr<LogMessage>> m_lists[2];
    std::recursive_mutex m_locks[2];
    std::atomic<uint8_t> m_readIndex{0};
};

} // namespace Vorn
