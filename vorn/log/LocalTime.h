// SPDX-License-Identifier: MIT
// Local calendar time to the millisecond, and the one place the log library reads the clock.
#pragma once

#include <cstdint>

namespace Vorn {

struct LocalTime {
    uint16_t year = 0;
    uint16_t month = 0;
    uint16_t dayOfWeek = 0;
    uint16_t day = 0;
    uint16_t hour = 0;
    uint16_t minute = 0;
    uint16_t second = 0;
    uint16_t milliseconds = 0;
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
