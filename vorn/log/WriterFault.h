// SPDX-License-Identifier: MIT
// Faults of the log writer: reported, counted, never fatal. A log library has nowhere to log its own failures.
#pragma once

#include <cstdint>

namespace Vorn {

// The status codes a fault carries.
inline constexpr uint32_t kFaultAccessViolation = 0xC0000005; // a file that cannot be made; a bad rotation
inline constexpr uint32_t kFaultInvalidHandle = 0xC0000008;   // a duplicate level or target; a line not flushed

// Records one fault; the writer goes on as before.
void ReportWriterFault(uint32_t code);

uint64_t WriterFaultCount();
uint32_t LastWriterFault();

} // namespace Vorn
