// SPDX-License-Identifier: MIT
#include "vorn/CThread.h"

#include "vorn/CrashGuard.h"

#include <system_error>

namespace Vorn {

namespace {

// What the worker did to its own object from inside a hook or pass; the object may be gone, so this lives
// with the thread, not the object.
enum class SelfRelease { None, Closed, Destroyed };
thread_local SelfRelease t_selfRelease = SelfRelease::None;
thread_local bool t_inOnEnd = false;

} // namespace

CThread::CThread() = default;

CThread::~CThread()
{
    if (OnWorker())
        t_selfRelease = SelfRelease::Destroyed;
    StopAndRelease();
}

void CThread::Close()
{
    StopAndRelease();
}

void CThread::RequestStop()
{
    m_stopEvent.Set();
}

void CThread::OnBegin()
{}

void CThread::OnEnd()
{
    Close();
}

bool CThread::Start()
{
    std::lock_guard lock(m_handleMutex);
    if (m_started)
        return false;
    try {
        // The worker takes the lock first thing, so it finds its id and handle stored.
        m_thread = std::thread([this] { ThreadEntry(this); });
    } catch (const std::system_error&) {
        return false;
    }
    m_threadId = m_thread.get_id();
    m_started = true;
    return true;
}

bool CThread::HasThread() const
{
    std::lock_guard lock(m_handleMutex);
    return m_thread.joinable();
}

void CThread::StopAndRelease()
{
    if (OnWorker()) {
        // A thread never waits for its own end: it only lets its handle go.
        std::lock_guard lock(m_handleMutex);
        if (m_thread.joinable())
            m_thread.detach();
        if (!t_inOnEnd && t_selfRelease == SelfRelease::None)
            t_selfRelease = SelfRelease::Closed;
        return;
    }

    std::unique_lock lock(m_handleMutex);
    if (!m_started)
        return;
    if (!m_thread.joinable() && m_ended)
        return;
    lock.unlock();
    RequestStop();
    lock.lock();
    std::thread worker = std::move(m_thread);
    if (worker.joinable()) {
        lock.unlock();
        worker.join();
    } else {
        // The worker released its own handle; it is on its last steps, which touch this object once more.
        m_endedChanged.wait(lock, [this] { return m_ended; });
    }
}

unsigned CThread::ThreadEntry(CThread* self)
{
    {
        // Wait until Start has stored the id and handle.
        std::lock_guard lock(self->m_handleMutex);
    }
    t_selfRelease = SelfRelease::None;
    t_inOnEnd = false;
    RunGuarded(&CThread::Body, self);
    if (t_selfRelease != SelfRelease::Destroyed)
        self->MarkEnded();
    return kExitCode;
}

void CThread::Body(void* object)
{
    auto* self = static_cast<CThread*>(object);
    self->OnBegin();
    if (t_selfRelease != SelfRelease::None)
        return;
    while (!self->m_stopEvent.TestAndReset()) {
        self->Run();
        if (t_selfRelease != SelfRelease::None)
            return;
    }
    t_inOnEnd = true;
    self->OnEnd();
    t_inOnEnd = false;
}

void CThread::MarkEnded()
{
    std::lock_guard lock(m_handleMutex);
    m_ended = true;
    m_endedChanged.notify_all();
}

} // namespace Vorn
