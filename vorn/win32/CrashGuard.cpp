// SPDX-License-Identifier: MIT
// The crash guard on Windows: a frame of the system's table-based exception handling around the body, whose
// handler the system calls only for an exception that no frame nearer the fault has taken. A fault that the body,
// or a system call that it makes, handles itself (IsBadReadPtr probing memory, memory committed on demand) passes
// the guard by unseen; vectored handlers, which see every fault first, would end the thread for it. The handler
// runs on the faulting thread before anything is unwound, so the dump shows the state at the fault. It writes the
// dump, then sets the thread's registers back to the recovery point that RunGuarded recorded and lets the thread
// go on from there: RunGuarded gives false and the body's frames are abandoned without unwinding, as with the
// signal handler on POSIX systems. Ending the thread from the handler (ExitThread) was the other way; it would
// skip the C++ runtime's end of the thread and could not serve nested guards.
//
// After a stack overflow a few hundred bytes of stack may be all there is (SetThreadStackGuarantee does not change
// that everywhere; Wine ignores it): too little for the system's search through the frames, let alone for DbgHelp.
// So a stack overflow on a guarded thread is taken at once by a vectored handler, which the system calls before
// that search; no frame of a worker recovers from one anyway. That fault is kept and the thread goes back to its
// recovery point first, where the dump is written: the registers and the deepest frames are those of the fault,
// while the frames nearest the guard are written over by the writer's own.
#include "vorn/CrashGuard.h"

#include "vorn/CMiniDumper.h"

#include <mutex>
#include <windows.h>

// The guard's frame: calls body(argument) in a frame whose exception handler is QuillrunOnGuardFrameException. GCC
// gives its own functions its C++ handler or none, so the frame is written here; its unwind data (40 bytes of stack:
// the callee's 32-byte home area, and 8 that keep the stack 16-byte aligned at the call) lets C++ exceptions pass it.
// The nop keeps the return address off the epilogue, which the unwinder would take for a return under way.
extern "C" void QuillrunCallInGuardFrame(void (*body)(void*), void* argument);
extern "C" EXCEPTION_DISPOSITION QuillrunOnGuardFrameException(EXCEPTION_RECORD* record, void* frame, CONTEXT* context,
                                                               void* dispatch);

asm(R"(
    .text
    .p2align 4
    .globl QuillrunCallInGuardFrame
    .def QuillrunCallInGuardFrame; .scl 2; .type 32; .endef
    .seh_proc QuillrunCallInGuardFrame
QuillrunCallInGuardFrame:
    subq $40, %rsp
    .seh_stackalloc 40
    .seh_endprologue
    .seh_handler QuillrunOnGuardFrameException, @except
    movq %rcx, %rax
    movq %rdx, %rcx
    call *%rax
    nop
    addq $40, %rsp
    ret
    .seh_endproc
)");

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

std::once_flag s_stackOverflowHandlerAdded;

// Faults that the processor raises for an instruction of the thread. Everything else, C++ exceptions and the
// system's own notices among them, goes on to the frames that expect it.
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

// Takes a fault of the innermost guard: writes the dump, or keeps a stack overflow for the recovery point, and
// sets context to that point. False when no guard of this thread takes it.
bool TakeFault(EXCEPTION_RECORD* record, CONTEXT* context)
{
    Guard* const guard = t_guard;
    if (!guard || !IsFault(record->ExceptionCode))
        return false;
    t_guard = nullptr;
    if (record->ExceptionCode == EXCEPTION_STACK_OVERFLOW) {
        guard->keptRecord = *record;
        guard->keptContext = *context;
        guard->faultKept = true;
    } else {
        WriteDumpOf(record, context);
    }
    t_resumed = guard;
    *context = guard->recovery;
    return true;
}

LONG CALLBACK OnStackOverflow(EXCEPTION_POINTERS* pointers)
{
    const bool taken = pointers->ExceptionRecord->ExceptionCode == EXCEPTION_STACK_OVERFLOW &&
                       TakeFault(pointers->ExceptionRecord, pointers->ContextRecord);
    return taken ? EXCEPTION_CONTINUE_EXECUTION : EXCEPTION_CONTINUE_SEARCH;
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
        QuillrunCallInGuardFrame(body, argument);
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
    bool returned = false;
    // An inner guard finds the dump writer and the stack guarantee of the outer one in place.
    if (Guard* const outer = t_guard) {
        returned = RunInside(guard, outer, body, argument);
    } else {
        CMiniDumper::PrepareForFaults();
        std::call_once(s_stackOverflowHandlerAdded, [] { AddVectoredExceptionHandler(1, OnStackOverflow); });
        // Only ever raised: the thread keeps it after the guard.
        ULONG guarantee = kStackGuarantee;
        SetThreadStackGuarantee(&guarantee);
        returned = RunInside(guard, nullptr, body, argument);
    }
    if (!returned)
        CMiniDumper::ReportRelocatedDump();
    return returned;
}

} // namespace Vorn

// Registered for the search for a frame that takes the exception only, never for the unwinding that follows; the
// flags are checked all the same. The system goes on with the changed context when the handler says so.
extern "C" EXCEPTION_DISPOSITION QuillrunOnGuardFrameException(EXCEPTION_RECORD* record, void*, CONTEXT* context, void*)
{
    const bool searching = (record->ExceptionFlags & EXCEPTION_UNWIND) == 0;
    return searching && Vorn::TakeFault(record, context) ? ExceptionContinueExecution : ExceptionContinueSearch;
}
