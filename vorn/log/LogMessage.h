// SPDX-License-Identifier: MIT
// What a log call hands to the log writer.
#pragma once

#include "vorn/log/LocalTime.h"

#include <cstdint>
#include <string>

namespace Vorn {

struct LogMessage {
    uint32_t Level = 0;
    std::string Text;
    LocalTime Time; // when the call was made, not when the line is written
};

} // namespace Vorn
