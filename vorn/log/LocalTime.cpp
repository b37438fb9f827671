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
    time.year = now.wYear;
    time.month = now.wMonth;
    time.dayOfWeek = now.wDayOfWeek;
    time.day = now.wDay;
    time.hour = now.wHour;
    time.minute = now.wMinute;
    time.second = now.wSecond;
    time.milliseconds = now.wMilliseconds;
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
    time.year = static_cast<uint16_t>(cached.tm_year + 1900);
    time.month = static_cast<uint16_t>(cached.tm_mon + 1);
    time.dayOfWeek = static_cast<uint16_t>(cached.tm_wday);
    time.day = static_cast<uint16_t>(cached.tm_mday);
    time.hour = static_cast<uint16_t>(cached.tm_hour);
    time.minute = static_cast<uint16_t>(cached.tm_min);
    time.second = static_cast<uint16_t>(cached.tm_sec);
    time.milliseconds = static_cast<uint16_t>(now.tv_nsec / 1000000);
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
    return a.year == b.year && a.month == b.month && a.day == b.day;
}

bool SameHour(const LocalTime& a, const LocalTime& b)
{
    return SameDay(a, b) && a.hour == b.hour;
}

bool SameMinute(const LocalTime& a, const LocalTime& b)
{
    return SameHour(a, b) && a.minute == b.minute;
}

} // namespace Vorn
