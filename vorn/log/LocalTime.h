// SPDX-License-Identifier: MIT
// Local calendar time to the millisecond, and the one place the log library reads the clock.
#pragma once

#include <cstdint>

namespace Vorn {

struct LocalTime {
    uint16_t Year = 0;
    uint16_t Month = 0;
    uint16_t DayOfWeek = 0;
    uint16_t Day = 0;
    uint16_t Hour = 0;
    uint16_t Minute = 0;
    uint16_t Second = 0;
    uint16_t Milliseconds = 0;
};

// The current local time, from the clock that SetClockForTesting put in place, or the system's.
LocalTime GetLocalTime();

using ClockFunction = LocalTime (*)();
// Replaces the clock; nullptr puts the system's back.
void SetClockForTesting(ClockFunction clock);

bool SameDay(const LocalTime& a, const LocalTime& b);
bool SameHour(const LocalTime& a, const LocalTime& b);
bool SameMinute(const LocalTime& a, const LocalTime& b);

} // namespace Vorn
