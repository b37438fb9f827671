// SPDX-License-Identifier: MIT
// Base of worker threads that repeat one pass of work until asked to stop. The whole thread body runs under
// the crash guard: a fault leaves a crash dump and ends only that thread.
#pragma once

#include "vorn/CAutoResetEvent.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace Vorn {

class CThread {
public:
    CThread();
    // Stops and waits as Close does (with the base's own RequestStop), then lets the stop event go.
    virtual ~CThread();
    CThread(const CThread&) = delete;
    CThread& operator=(const CThread&) = delete;

    // From an owner: asks the worker to stop, waits for its end and releases the thread. From the worker itself:
    // only releases the thread; a worker that closes itself outside OnEnd leaves its loop.
    virtual void Close();
    // Asks the worker to stop after the pass it is in; callable from any thread.
    virtual void RequestStop();

    // The worker's exit code.
    static constexpr unsigned kExitCode = 1;

protected:
    // One pass of work, on the worker. A pass that finds nothing to do must block or sleep by itself.
    virtual void Run() = 0;
    // On the worker, once before the first pass.
    virtual void OnBegin();
    // On the worker, once after the stop request was seen; releases the thread through Close.
    virtual void OnEnd();

    // Starts the worker: the last step of the most-derived constructor. False when no thread could be made;
    // no one ever waits for it then.
    bool Start();
    // True while a worker thread is attached (started and not yet released).
    bool HasThread() const;
    // Steps of Close that stop, wait for and release the worker; for derived classes whose Close does other work.
    void StopAndRelease();

private:
    static unsigned ThreadEntry(CThread* self);
    // The guarded part of the thread body.
    static void Body(void* self);
    void MarkEnded();
    bool OnWorker() const { return std::this_thread::get_id() == m_threadId.load(); }

    std::thread m_thread; // not joinable: no thread attached
    CAutoResetEvent m_stopEvent;
    std::atomic<std::thread::id> m_threadId{};

    // Guards the handle and the end flag, so that an owner's wait and the worker's own release never overlap.
    mutable std::mutex m_handleMutex;
    std::condition_variable m_endedChanged;
    bool m_started = false;
    bool m_ended = false;
};

} // namespace Vorn
