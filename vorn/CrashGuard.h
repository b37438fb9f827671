// SPDX-License-Identifier: MIT
// Runs a thread's work so that a crash in it writes a dump and ends only that work, not the process.
#pragma once

namespace Vorn {

// Runs body(argument) on the calling thread. A fault in it (SIGSEGV, SIGBUS, SIGFPE or SIGILL raised by the
// hardware on this thread; on Windows a processor exception such as an access violation or a stack overflow) or a
// C++ exception escaping it writes a crash dump (CMiniDumper::WriteDump) and gives false at once: the body's frames
// are abandoned without unwinding, so the caller should end the thread. Gives true when the body returned. Guards
// nest. A fault on a thread outside any guard keeps the behaviour it had before the first guard was set up (a
// normal crash, or an earlier handler); so does a signal sent with kill, or on Windows an exception raised by the
// program itself. On Windows a fault that an exception handler of the body's own frames takes (IsBadReadPtr's probe,
// a filter that commits memory on demand) is not the guard's either, and the body goes on; a stack overflow is
// always the guard's. Before it gives false for a fault, a dump that went to the fallback folder is reported
// (CMiniDumper::ReportRelocatedDump).
bool RunGuarded(void (*body)(void*), void* argument) noexcept;

} // namespace Vorn
