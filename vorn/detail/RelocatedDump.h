// SPDX-License-Identifier: MIT
// The record of a dump that went to the fallback folder, kept for the faulted thread until the crash guard reports it
// (CMiniDumper::ReportRelocatedDump), on both systems.
#pragma once

namespace Vorn::_private {

// Keeps path as this thread's relocated dump; safe in a signal handler once ResetRelocatedDump ran on the thread.
void KeepRelocatedDump(const char* path) noexcept;
// Empties this thread's record, making its storage first where the system makes it on a thread's first use.
void ResetRelocatedDump() noexcept;

} // namespace Vorn::_private
