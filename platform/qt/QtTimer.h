// SPDX-License-Identifier: MIT
// The timer of the Qt port.
#pragma once

#include "platform/ITimer.h"

#include <QTimer>

namespace Platform {

class QtTimer : public ITimer {
public:
    QtTimer();

    void Start(int milliseconds, bool repeating, std::function<void()> fired) override;
    void Stop() override { m_timer.stop(); }
    bool IsActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
    std::function<void()> m_fired;
};

} // namespace Platform
