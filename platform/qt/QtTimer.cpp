// SPDX-License-Identifier: MIT
#include "platform/qt/QtTimer.h"

namespace Platform {

QtTimer::QtTimer()
{
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        // A copy: the handler may start the timer again with another handler.
        const std::function<void()> fired = m_fired;
        if (fired)
            fired();
    });
}

void QtTimer::Start(int milliseconds, bool repeating, std::function<void()> fired)
{
    m_fired = std::move(fired);
    m_timer.setSingleShot(!repeating);
    m_timer.start(milliseconds);
}

} // namespace Platform
