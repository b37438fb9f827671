// SPDX-License-Identifier: MIT
// How often a level's log file is replaced by a new one.
#pragma once

#include <cstdint>

namespace Vorn {

enum class LogRotation : uint32_t {
    EachMessage = 1,
    Minute = 2,
    Hour = 3,
    Day = 4,
};

} // namespace Vorn
