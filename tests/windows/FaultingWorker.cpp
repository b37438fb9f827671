// SPDX-License-Identifier: MIT
// A program with one worker thread whose first pass faults. A fault that kernel32 takes itself comes first and
// must pass unseen; the one that nothing handles leaves a dump beside this executable and ends only that thread.
// The program then prints the thread's id and ends with status 0.
#include "vorn/CThread.h"

#include <atomic>
#include <cstdio>
#include <windows.h>

extern "C" [[gnu::noinline]] void QuillrunWorkerFaultProbe()
{
    volatile int* volatile target = nullptr;
    *target = 7;
}

namespace {

class CFaultingWorker : public Vorn::CThread {
public:
    CFaultingWorker() { Start(); }
    ~CFaultingWorker() override { StopAndRelease(); }

    std::atomic<DWORD> threadId{0};

protected:
    void Run() override
    {
        threadId = GetCurrentThreadId();
        // Reserved and never committed: IsBadReadPtr's probe of it faults inside its own handler.
        void* const page = VirtualAlloc(nullptr, 4096, MEM_RESERVE, PAGE_NOACCESS);
        if (page && IsBadReadPtr(page, sizeof(int)))
            QuillrunWorkerFaultProbe();
    }
};

} // namespace

int main()
{
    DWORD threadId = 0;
    {
        CFaultingWorker worker;
        // A stop request before the first pass would end the worker without it.
        while ((threadId = worker.threadId.load()) == 0)
            Sleep(1);
    }
    std::printf("faulted thread %lu\n", static_cast<unsigned long>(threadId));
    return 0;
}
