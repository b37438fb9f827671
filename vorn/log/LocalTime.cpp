// SPDX-License-Identifier: MIT
#include "vorn/log/LocalTime.h"

#include <atomic>

#ifdef _WIN32
#include <windows.h>
#else
#include <ctime>
#endif

namespace Vorn {

namespace {

std::atomic<ClockFunction> g_clock{nullptr};

#ifdef _WIN32

LocalTime SystemLocalTime()
{
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    LocalTime time;
    time.Year = now.wYear;
    time.Month = now.wMonth;
    time.DayOfWeek = now.wDayOfWeek;
    time.Day = now.wDay;
    time.Hour = now.wHour;
    time.Minute = now.wMinute;
    time.Second = now.wSecond;
    time.Milliseconds = now.wMilliseconds;
    return time;
}

#else

LocalTime SystemLocalTime()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // localtime_r takes a lock and may look at the time zone file: do it once a second per thread.
    thread_local time_t cachedSecond = -1;
    thread_local std::tm cached{};
    if (now.tv_sec != cachedSecond) {
        localtime_r(&now.tv_sec, &cached);
        cachedSecond = now.tv_sec;
    }
    LocalTime time;
    time.Year = static_cast<uint16_t>(cached.tm_year + 1900);
    time.Month = static_cast<uint16_t>(cached.tm_mon + 1);
    time.DayOfWeek = static_cast<uint16_t>(cached.tm_wday);
    time.Day = static_cast<uint16_t>(cached.tm_mday);
    time.Hour = static_cast<uint16_t>(cached.tm_hour);
    time.Minute = static_cast<uint16_t>(cached.tm_min);
    time.Second = static_cast<uint16_t>(cached.tm_sec);
    time.Milliseconds = static_cast<uint16_t>(now.tv_nsec / 1000000);
    return time;
}

#endif

} // namespace

LocalTime GetLocalTime()
{
    const ClockFunction clock = g_clock.load(std::memory_order_relaxed);
    return clock ? clock() : SystemLocalTime();
}

void SetClockForTesting(ClockFunction clock)
{
    g_clock.store(clock);
}

bool SameDay(const LocalTime& a, const LocalTime& b)
{
    return a.Year == b.Year && a.Month == b.Month && a.Day == b.Day;
}

bool SameHour(const LocalTime& a, const LocalTime& b)
{
    return SameDay(a, b) && a.Hour == b.Hour;
}

bool SameMinute(const LocalTime& a, const LocalTime& b)
{
    return SameHour(a, b) && a.Minute == b.Minute;
}

} // namespace Vorn
