// SPDX-License-Identifier: MIT
// The crash guard on Windows. A vectored exception handler sees a fault first, on the faulting thread and before
// anything is unwound, so the dump shows the state at the fault. For a fault on a guarded thread it writes the
// dump, then sets the thread's registers back to the recovery point that RunGuarded recorded and lets the thread
// go on from there: RunGuarded gives false and the body's frames are abandoned without unwinding, as with the
// signal handler on POSIX systems. Ending the thread from the handler (ExitThread) was the other way; it would
// skip the C++ runtime's end of the thread and could not serve nested guards.
//
// After a stack overflow the handler has a few kilobytes of stack (SetThreadStackGuarantee does not change that
// everywhere; Wine ignores it), and DbgHelp needs far more. That fault is kept and the thread goes back to its
// recovery point first, where the dump is written: the registers and the deepest frames are those of the fault,
// while the frames nearest the guard are written over by the writer's own.
#include "vorn/CrashGuard.h"

#include "vorn/CMiniDumper.h"

#include <mutex>
#include <windows.h>

namespace Vorn {

namespace {

// Stack that the system keeps back for the handler when the thread's stack overflows, where it honours it.
constexpr ULONG kStackGuarantee = 16 * 1024;

struct Guard {
    CONTEXT recovery; // the registers at RunInside's recovery point
    Guard* outer;
    // A fault whose dump is still to be written, at the recovery point.
    bool faultKept;
    EXCEPTION_RECORD keptRecord;
    CONTEXT keptContext;
};

// The innermost guard of this thread; null outside guards and while a dump is being written, so that a fault in
// the writer itself is an ordinary crash rather than a second dump.
constinit thread_local Guard* t_guard = nullptr;
// Set by the handler just before the thread goes on at a recovery point: the guard whose point it is.
constinit thread_local Guard* volatile t_resumed = nullptr;

std::once_flag s_handlerInstalled;

// Faults that the processor raises for an instruction of the thread. Everything else, C++ exceptions and the
// system's own notices among them, goes on to the handlers that expect it.
bool IsFault(DWORD code)
{
    switch (code) {
    case EXCEPTION_ACCESS_VIOLATION:
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
    case EXCEPTION_DATATYPE_MISALIGNMENT:
    case EXCEPTION_FLT_DENORMAL_OPERAND:
    case EXCEPTION_FLT_DIVIDE_BY_ZERO:
    case EXCEPTION_FLT_INEXACT_RESULT:
    case EXCEPTION_FLT_INVALID_OPERATION:
    case EXCEPTION_FLT_OVERFLOW:
    case EXCEPTION_FLT_STACK_CHECK:
    case EXCEPTION_FLT_UNDERFLOW:
    case EXCEPTION_ILLEGAL_INSTRUCTION:
    case EXCEPTION_IN_PAGE_ERROR:
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
    case EXCEPTION_INT_OVERFLOW:
    case EXCEPTION_PRIV_INSTRUCTION:
    case EXCEPTION_STACK_OVERFLOW:
        return true;
    default:
        return false;
    }
}

void WriteDumpOf(EXCEPTION_RECORD* record, CONTEXT* context)
{
    EXCEPTION_POINTERS pointers{record, context};
    FaultRecord fault;
    fault.exception = &pointers;
    CMiniDumper::WriteDump(fault);
}

LONG CALLBACK OnException(EXCEPTION_POINTERS* pointers)
{
    Guard* const guard = t_guard;
    if (!guard || !IsFault(pointers->ExceptionRecord->ExceptionCode))
        return EXCEPTION_CONTINUE_SEARCH;
    t_guard = nullptr;
    if (pointers->ExceptionRecord->ExceptionCode == EXCEPTION_STACK_OVERFLOW) {
        guard->keptRecord = *pointers->ExceptionRecord;
        guard->keptContext = *pointers->ContextRecord;
        guard->faultKept = true;
    } else {
        WriteDumpOf(pointers->ExceptionRecord, pointers->ContextRecord);
    }
    t_resumed = guard;
    *pointers->ContextRecord = guard->recovery;
    return EXCEPTION_CONTINUE_EXECUTION;
}

// The registers are those of the point that caught the exception: the thrower's frames are unwound by then.
[[gnu::noinline]] void WriteExceptionDump()
{
    CONTEXT context{};
    RtlCaptureContext(&context);
    EXCEPTION_RECORD record{};
    record.ExceptionCode = kCppExceptionCode;
    record.ExceptionFlags = EXCEPTION_NONCONTINUABLE;
    record.ExceptionAddress = reinterpret_cast<void*>(context.Rip);
    WriteDumpOf(&record, &context);
}

// The recovery point must be in a frame that outlasts the body. After the thread comes back to it, nothing is
// read from this frame's registers or slots but the guard that the handler left in t_resumed.
[[gnu::noinline]] bool RunInside(Guard& guard, Guard* outer, void (*body)(void*), void* argument) noexcept
{
    guard.outer = outer;
    guard.faultKept = false;
    t_resumed = nullptr;
    RtlCaptureContext(&guard.recovery);
    if (Guard* const resumed = t_resumed) {
        t_resumed = nullptr;
        if (resumed->faultKept)
            WriteDumpOf(&resumed->keptRecord, &resumed->keptContext);
        t_guard = resumed->outer;
        return false;
    }
    t_guard = &guard;
    try {
        body(argument);
    } catch (...) {
        t_guard = nullptr;
        WriteExceptionDump();
        t_guard = outer;
        return false;
    }
    t_guard = outer;
    return true;
}

} // namespace

bool RunGuarded(void (*body)(void*), void* argument) noexcept
{
    Guard guard;
    // An inner guard finds the handler and the stack guarantee of the outer one in place.
    if (Guard* const outer = t_guard)
        return RunInside(guard, outer, body, argument);
    CMiniDumper::PrepareForFaults();
    std::call_once(s_handlerInstalled, [] { AddVectoredExceptionHandler(1, OnException); });
    // Only ever raised: the thread keeps it after the guard.
    ULONG guarantee = kStackGuarantee;
    SetThreadStackGuarantee(&guarantee);
    return RunInside(guard, nullptr, body, argument);
}

} // namespace Vorn
