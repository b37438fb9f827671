// SPDX-License-Identifier: MIT
#include "vorn/CThread.h"
#include "vorn/CMiniDumper.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

// Opens once; waiting on it before then blocks.
class Gate {
public:
    void Open()
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    void Wait()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
};

// A worker whose hooks count their calls and run what a test gives them.
class CountingWorker : public Vorn::CThread {
public:
    explicit CountingWorker(std::function<void(CountingWorker&)> onBegin = {},
                            std::function<void(CountingWorker&)> onRun = {})
        : m_onBegin(std::move(onBegin)), m_onRun(std::move(onRun))
    {
        started = Start();
    }
    ~CountingWorker() override { StopAndRelease(); }

    using CThread::HasThread;
    using CThread::StopAndRelease;

    std::atomic<int> begins{0};
    std::atomic<int> runs{0};
    std::atomic<int> ends{0};
    Gate ended;
    bool started = false;

protected:
    void OnBegin() override
    {
        ++begins;
        if (m_onBegin)
            m_onBegin(*this);
    }
    void Run() override
    {
        ++runs;
        // A copy: the pass may destroy this object, and with it the member.
        if (const auto onRun = m_onRun)
            onRun(*this);
        std::this_thread::yield();
    }
    void OnEnd() override
    {
        ++ends;
        CThread::OnEnd();
        ended.Open();
    }

private:
    std::function<void(CountingWorker&)> m_onBegin;
    std::function<void(CountingWorker&)> m_onRun;
};

TEST(CThread, StopBeforeTheFirstPassRunsOnlyTheHooks)
{
    Gate go;
    CountingWorker worker([&](CountingWorker&) { go.Wait(); });
    ASSERT_TRUE(worker.started);
    worker.RequestStop();
    worker.RequestStop(); // several requests end the loop once
    worker.RequestStop();
    go.Open();
    worker.ended.Wait();
    worker.Close();
    EXPECT_EQ(worker.begins, 1);
    EXPECT_EQ(worker.runs, 0);
    EXPECT_EQ(worker.ends, 1);
}

TEST(CThread, StopDuringAPassLetsThePassFinish)
{
    Gate inPass;
    Gate finishPass;
    std::atomic<int> finished{0};
    CountingWorker worker({}, [&](CountingWorker&) {
        inPass.Open();
        finishPass.Wait();
        ++finished;
    });
    inPass.Wait();
    worker.RequestStop();
    finishPass.Open();
    worker.Close();
    EXPECT_EQ(worker.runs.load(), finished.load());
    EXPECT_GE(worker.runs, 1);
    EXPECT_EQ(worker.ends, 1);
}

TEST(CThread, CloseTwiceAndTheWorkersOwnReleaseDoNotHang)
{
    CountingWorker worker;
    EXPECT_TRUE(worker.HasThread());
    worker.Close();
    EXPECT_FALSE(worker.HasThread());
    worker.Close();
    EXPECT_EQ(worker.ends, 1);
}

TEST(CThread, DefaultEndReleasesTheThreadOnTheWorker)
{
    CountingWorker worker;
    worker.RequestStop();
    worker.ended.Wait();
    // The worker let its own handle go; the owner's close finds none and waits only for the last steps.
    worker.Close();
    EXPECT_FALSE(worker.HasThread());
    EXPECT_EQ(worker.ends, 1);
}

TEST(CThread, CloseOnTheWorkerLeavesTheLoop)
{
    Gate closed;
    CountingWorker worker({}, [&](CountingWorker& self) {
        self.Close();
        closed.Open();
    });
    closed.Wait();
    worker.StopAndRelease(); // waits for the worker's last steps, which must come without a stop request
    EXPECT_EQ(worker.runs, 1);
    EXPECT_EQ(worker.ends, 0);
    EXPECT_FALSE(worker.HasThread());
}

TEST(CThread, DestructionOnTheWorkerEndsTheThread)
{
    Gate constructed;
    Gate destroyed;
    std::atomic<int> runs{0};
    new CountingWorker({}, [&](CountingWorker& self) {
        constructed.Wait();
        ++runs;
        delete &self;
        destroyed.Open();
    });
    constructed.Open();
    destroyed.Wait();
    EXPECT_EQ(runs, 1); // under AddressSanitizer, any later touch of the object fails the run
}

// A worker that never starts a thread.
class UnstartedWorker : public Vorn::CThread {
public:
    using CThread::HasThread;

protected:
    void Run() override {}
};

TEST(CThread, ObjectsWithoutAWorkerNeverWait)
{
    UnstartedWorker worker;
    EXPECT_FALSE(worker.HasThread());
    worker.Close();
    worker.RequestStop();
}

TEST(CThread, ManyOwnersClosingTogetherAllReturnAfterTheEnd)
{
    CountingWorker worker;
    std::vector<std::thread> owners;
    std::atomic<int> sawEnd{0};
    for (int i = 0; i < 4; ++i) {
        owners.emplace_back([&] {
            worker.Close();
            sawEnd += worker.ends.load();
        });
    }
    for (std::thread& owner : owners)
        owner.join();
    EXPECT_EQ(sawEnd, 4);
}

[[gnu::noinline, gnu::no_sanitize("undefined", "thread")]] void WriteThroughNull()
{
    volatile int* volatile target = nullptr;
    *target = 1;
}

// A folder of its own for the dumps of one test, instead of the executable's; removed when done with.
class DumpFolder {
public:
    DumpFolder() : m_path(std::filesystem::path(testing::TempDir()) / "quillrun-thread-dumps")
    {
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
        Vorn::CMiniDumper::SetDumpFolderForTesting(m_path.string().c_str());
    }
    ~DumpFolder()
    {
        Vorn::CMiniDumper::SetDumpFolderForTesting(nullptr);
        std::filesystem::remove_all(m_path);
    }
    DumpFolder(const DumpFolder&) = delete;
    DumpFolder& operator=(const DumpFolder&) = delete;

    std::ptrdiff_t Count() const { return std::distance(std::filesystem::directory_iterator(m_path), {}); }

private:
    std::filesystem::path m_path;
};

TEST(CThread, FaultingPassLeavesADumpAndEndsOnlyTheWorker)
{
    DumpFolder dumps;
    {
        Gate constructed;
        std::atomic<bool> passEnded{false};
        CountingWorker worker({}, [&](CountingWorker&) {
            constructed.Wait();
            WriteThroughNull();
            passEnded = true;
        });
        constructed.Open();
        // The worker ends by itself, without OnEnd, and keeps its handle until the owner releases it.
        while (dumps.Count() == 0)
            std::this_thread::yield();
        EXPECT_TRUE(worker.HasThread());
        worker.StopAndRelease();
        EXPECT_FALSE(passEnded);
        EXPECT_EQ(worker.runs, 1);
        EXPECT_EQ(worker.ends, 0);
        EXPECT_FALSE(worker.HasThread());
    }
    EXPECT_EQ(dumps.Count(), 1);
}

#ifdef _WIN32
TEST(CThread, FaultThatAPassHandlesLeavesTheWorkerRunning)
{
    // Reserved and never committed: kernel32's probe of it faults, and its own handler takes the fault.
    void* const page = VirtualAlloc(nullptr, 4096, MEM_RESERVE, PAGE_NOACCESS);
    ASSERT_NE(page, nullptr);
    DumpFolder dumps;
    {
        constexpr int kPasses = 3;
        std::atomic<int> probesRefused{0};
        CountingWorker worker({}, [&](CountingWorker&) {
            if (IsBadReadPtr(page, sizeof(int)))
                ++probesRefused;
        });
        // Until the passes have run, or the worker has ended with a dump.
        while (probesRefused < kPasses && dumps.Count() == 0)
            std::this_thread::yield();
        EXPECT_TRUE(worker.HasThread());
        worker.Close();
        EXPECT_GE(probesRefused, kPasses);
        EXPECT_EQ(worker.runs.load(), probesRefused.load());
        EXPECT_EQ(worker.ends, 1);
    }
    EXPECT_EQ(dumps.Count(), 0);
    VirtualFree(page, 0, MEM_RELEASE);
}
#endif

} // namespace
