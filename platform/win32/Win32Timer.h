// SPDX-License-Identifier: MIT
// The timer of the Win32 port: SetTimer on a message window of its own, fired by the thread's message loop.
#pragma once

#include "platform/ITimer.h"
#include "platform/win32/Win32MessageWindow.h"

namespace Platform {

class Win32Timer : public ITimer {
public:
    Win32Timer();
    ~Win32Timer() override;

    void Start(int milliseconds, bool repeating, std::function<void()> fired) override;
    void Stop() override;
    bool IsActive() const override { return m_active; }

private:
    void OnTimer();

    Win32MessageWindow m_window;
    std::function<void()> m_fired;
    bool m_active = false;
    bool m_repeating = false;
};

} // namespace Platform
