// SPDX-License-Identifier: MIT
// What a log call hands to the log writer, and the writer's own copy of it while it waits in the queue.
#pragma once

#include "vorn/log/LocalTime.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace Vorn {

struct LogMessage {
    uint32_t level = 0;
    std::string_view text; // the caller's; the writer copies it
    LocalTime time;        // when the call was made, not when the line is written
};

class QueuedMessage;
struct QueuedMessageDeleter {
    void operator()(QueuedMessage* message) const noexcept;
};
using QueuedMessagePtr = std::unique_ptr<QueuedMessage, QueuedMessageDeleter>;

// A queued copy of a message: one allocation holding the fields and, behind them, the text and its NUL.
class QueuedMessage {
public:
    static QueuedMessagePtr Copy(const LogMessage& message);

    uint32_t Level() const { return m_level; }
    const LocalTime& Time() const { return m_time; }
    std::string_view Text() const { return {reinterpret_cast<const char*>(this + 1), m_length}; }

private:
    friend class CLogQueue;
    explicit QueuedMessage(const LogMessage& message)
        : m_level(message.level), m_time(message.time), m_length(message.text.size())
    {}

    QueuedMessage* m_next = nullptr; // the queue's link
    uint32_t m_level;
    LocalTime m_time;
    size_t m_length;
};

} // namespace Vorn
