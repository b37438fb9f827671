// SPDX-License-Identifier: MIT
#include "platform/win32/Win32Timer.h"

namespace Platform {

namespace {

constexpr UINT_PTR kTimerId = 1;

} // namespace

Win32Timer::Win32Timer()
    : m_window([this](UINT message, WPARAM wParam, LPARAM) {
          if (message != WM_TIMER || wParam != kTimerId)
              return false;
          OnTimer();
          return true;
      })
{}

Win32Timer::~Win32Timer()
{
    Stop();
}

void Win32Timer::Start(int milliseconds, bool repeating, std::function<void()> fired)
{
    m_fired = std::move(fired);
    m_repeating = repeating;
    // SetTimer on the same id replaces the earlier period. Below USER_TIMER_MINIMUM the system takes its minimum.
    m_active = m_window.Handle() && SetTimer(m_window.Handle(), kTimerId, static_cast<UINT>(milliseconds), nullptr);
}

void Win32Timer::Stop()
{
    if (m_active && m_window.Handle())
        KillTimer(m_window.Handle(), kTimerId);
    m_active = false;
}

void Win32Timer::OnTimer()
{
    if (!m_active)
        return;
    if (!m_repeating)
        Stop();
    // A copy: the handler may start the timer again with another handler.
    const std::function<void()> fired = m_fired;
    if (fired)
        fired();
}

} // namespace Platform
