// SPDX-License-Identifier: MIT
#include "vorn/CrashGuard.h"

#include "vorn/CMiniDumper.h"
#include "vorn/detail/SignalSafe.h"

#include <cerrno>
#include <csetjmp>
#include <csignal>
#include <cstring>
#include <mutex>
#include <sys/mman.h>
#include <unistd.h>

namespace Vorn {

namespace {

constexpr int kGuardedSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};
constexpr size_t kSignalCount = sizeof kGuardedSignals / sizeof kGuardedSignals[0];
// The dump is written on this stack, so it must hold the writer's frames (larger under sanitizers) as well.
constexpr size_t kAlternateStackSize = 256 * 1024;

struct Guard {
    sigjmp_buf jump;
};

// The innermost guard of this thread; null outside guards and while a dump is being written, so that a fault in
// the writer itself is an ordinary crash rather than a second dump.
constinit thread_local Guard* t_guard = nullptr;

std::once_flag s_handlersInstalled;
struct sigaction s_previousActions[kSignalCount];

size_t SignalIndex(int signalNumber)
{
    size_t index = 0;
    while (index + 1 < kSignalCount && kGuardedSignals[index] != signalNumber)
        ++index;
    return index;
}

void OnFaultSignal(int signalNumber, siginfo_t* info, void* context)
{
    Guard* guard = t_guard;
    // si_code > 0: the kernel raised it for an instruction of this thread, not kill, tgkill or sigqueue.
    if (!guard || info->si_code <= 0) {
        const int savedErrno = errno;
        sigaction(signalNumber, &s_previousActions[SignalIndex(signalNumber)], nullptr);
        // A fault happens again when the instruction is retried; a sent signal has to be sent again.
        if (info->si_code <= 0)
            _private::RawTgkill(getpid(), _private::RawGetTid(), signalNumber);
        errno = savedErrno;
        return;
    }
    t_guard = nullptr;
    FaultRecord fault;
    fault.signalNumber = signalNumber;
    fault.signalCode = info->si_code;
    fault.faultAddress = info->si_addr;
    fault.context = static_cast<const ucontext_t*>(context);
    fault.exceptionCode = static_cast<uint32_t>(signalNumber);
    CMiniDumper::WriteDump(fault);
    // The jump brings back the signal mask that sigsetjmp saved, unblocking this signal again, so the handler needs
    // no SA_NODEFER; while it runs, the same fault inside the writer ends the process the ordinary way.
    siglongjmp(guard->jump, 1);
}

void InstallHandlers()
{
    struct sigaction action {};
    action.sa_sigaction = OnFaultSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    for (size_t i = 0; i < kSignalCount; ++i)
        sigaction(kGuardedSignals[i], &action, &s_previousActions[i]);
}

// The thread's alternate signal stack while the outermost guard runs, so that a stack overflow can be handled
// too; whatever alternate stack the thread had before (a sanitizer's, say) comes back afterwards.
class AlternateStack {
public:
    AlternateStack()
    {
        const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        void* memory =
            mmap(nullptr, page + kAlternateStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED)
            return; // the guard still works on the thread's own stack, only not for a stack overflow
        mprotect(memory, page, PROT_NONE);
        stack_t stack{};
        stack.ss_sp = static_cast<char*>(memory) + page;
        stack.ss_size = kAlternateStackSize;
        if (sigaltstack(&stack, &m_previous) != 0) {
            munmap(memory, page + kAlternateStackSize);
            return;
        }
        m_memory = memory;
        m_mappedSize = page + kAlternateStackSize;
    }

    ~AlternateStack()
    {
        if (!m_memory)
            return;
        if (m_previous.ss_flags & SS_DISABLE) {
            stack_t disable{};
            disable.ss_flags = SS_DISABLE;
            sigaltstack(&disable, nullptr);
        } else {
            sigaltstack(&m_previous, nullptr);
        }
        munmap(m_memory, m_mappedSize);
    }

    AlternateStack(const AlternateStack&) = delete;
    AlternateStack& operator=(const AlternateStack&) = delete;

private:
    void* m_memory = nullptr;
    size_t m_mappedSize = 0;
    stack_t m_previous{};
};

// The registers are those of the point that caught the exception: the thrower's frames are unwound by then.
[[gnu::noinline]] void WriteExceptionDump()
{
    ucontext_t context;
    std::memset(&context, 0, sizeof context);
    getcontext(&context);
    FaultRecord fault;
    fault.context = &context;
    fault.exceptionCode = kCppExceptionCode;
    CMiniDumper::WriteDump(fault);
}

// The jump target must live in a frame that outlasts the body, and nothing here changes after sigsetjmp.
[[gnu::noinline]] bool RunInside(Guard& guard, Guard* outer, void (*body)(void*), void* argument) noexcept
{
    if (sigsetjmp(guard.jump, 1) != 0) {
        t_guard = outer;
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
    bool returned = false;
    // An inner guard finds the handlers and the alternate stack of the outer one in place.
    if (Guard* const outer = t_guard) {
        returned = RunInside(guard, outer, body, argument);
    } else {
        CMiniDumper::PrepareForFaults();
        std::call_once(s_handlersInstalled, InstallHandlers);
        const AlternateStack alternateStack;
        returned = RunInside(guard, nullptr, body, argument);
    }
    if (!returned)
        CMiniDumper::ReportRelocatedDump();
    return returned;
}

} // namespace Vorn
