// SPDX-License-Identifier: MIT
#include "vorn/CrashGuard.h"

#include "vorn/Path.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#ifdef _WIN32
#include <windows.h>

#include <excpt.h>
#endif

namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
pid_t CurrentThreadId()
{
    return static_cast<pid_t>(GetCurrentThreadId());
}

fs::path ExecutableFolder()
{
    wchar_t path[32768];
    const DWORD length = GetModuleFileNameW(nullptr, path, sizeof path / sizeof path[0]);
    return fs::path(std::wstring(path, length)).parent_path();
}
#else
pid_t CurrentThreadId()
{
    return gettid();
}

fs::path ExecutableFolder()
{
    return fs::read_symlink("/proc/self/exe").parent_path();
}
#endif

// What a guarded body leaves behind for the test.
struct BodyRun {
    pid_t threadId = 0;
    volatile bool reachedEnd = false;
};

// The faults are built so that no compiler can see them coming (volatile). They are kept from the
// undefined-behaviour sanitizer, which would stop the process before the hardware faults, and from the thread
// sanitizer, which would take two threads' faulting stores to address 0 for a race.
[[gnu::noinline, gnu::no_sanitize("undefined", "thread")]] void WriteThroughNull(void* argument)
{
    auto* run = static_cast<BodyRun*>(argument);
    run->threadId = CurrentThreadId();
    volatile int* volatile target = nullptr;
    *target = 1;
    run->reachedEnd = true;
}

[[gnu::noinline, gnu::no_sanitize("undefined", "thread")]] void DivideByZero(void* argument)
{
    auto* run = static_cast<BodyRun*>(argument);
    run->threadId = CurrentThreadId();
    // Both operands volatile: with a constant 1 as the dividend, compilers replace the division by comparisons.
    volatile int dividend = 1;
    volatile int divisor = 0;
    volatile int quotient = dividend / divisor;
    (void)quotient;
    run->reachedEnd = true;
}

[[gnu::noinline]] void ThrowOut(void* argument)
{
    auto* run = static_cast<BodyRun*>(argument);
    run->threadId = CurrentThreadId();
    throw std::runtime_error("the guarded body gave up");
}

volatile bool g_stopRecursing = false;

[[gnu::noinline]] int Recurse(volatile char* caller)
{
    volatile char frame[1024];
    frame[0] = static_cast<char>(caller[0] + 1);
    if (g_stopRecursing)
        return frame[0];
    return Recurse(frame) + frame[sizeof frame - 1];
}

[[gnu::noinline]] void OverflowTheStack(void* argument)
{
    auto* run = static_cast<BodyRun*>(argument);
    run->threadId = CurrentThreadId();
    volatile char start[1] = {0};
    Recurse(start);
    run->reachedEnd = true;
}

void ReturnNormally(void* argument)
{
    auto* run = static_cast<BodyRun*>(argument);
    run->threadId = CurrentThreadId();
    run->reachedEnd = true;
}

// Runs body(argument) under the guard on a new thread, as the worker threads do.
bool RunOnWorker(void (*body)(void*), void* argument)
{
    bool result = true;
    std::thread worker([&] { result = Vorn::RunGuarded(body, argument); });
    worker.join();
    return result;
}

long long NowMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The dumps of one thread in the executable's folder, where the guard writes them; removed when done with.
class ThreadDumps {
public:
    explicit ThreadDumps(pid_t threadId) : m_threadId(threadId)
    {
        const fs::path folder = ExecutableFolder();
        const std::string prefix = Vorn::GetExecutableFileName() + "_" + std::to_string(threadId) + "_";
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind(prefix, 0) == 0 && entry.path().extension() == ".dmp")
                m_files.push_back(entry.path());
        }
    }
    ~ThreadDumps()
    {
        for (const fs::path& file : m_files)
            fs::remove(file);
    }
    ThreadDumps(const ThreadDumps&) = delete;
    ThreadDumps& operator=(const ThreadDumps&) = delete;

    const std::vector<fs::path>& Files() const { return m_files; }

    // The local time in a dump's name, in milliseconds since the epoch; -1 when the name has another form.
    long long StampOf(const fs::path& file) const
    {
        const std::regex pattern(Vorn::GetExecutableFileName() + "_" + std::to_string(m_threadId) +
                                 R"(_(\d{4})(\d{2})(\d{2})_(\d{2})(\d{2})(\d{2})(0|[1-9]\d{0,2})\.dmp)");
        std::smatch match;
        const std::string name = file.filename().string();
        if (!std::regex_match(name, match, pattern))
            return -1;
        std::tm local{};
        local.tm_year = std::stoi(match[1]) - 1900;
        local.tm_mon = std::stoi(match[2]) - 1;
        local.tm_mday = std::stoi(match[3]);
        local.tm_hour = std::stoi(match[4]);
        local.tm_min = std::stoi(match[5]);
        local.tm_sec = std::stoi(match[6]);
        local.tm_isdst = -1;
        return static_cast<long long>(std::mktime(&local)) * 1000 + std::stoi(match[7]);
    }

private:
    pid_t m_threadId;
    std::vector<fs::path> m_files;
};

struct FaultCase {
    const char* name;
    void (*body)(void*);
};

class CrashGuardFault : public testing::TestWithParam<FaultCase> {};

TEST_P(CrashGuardFault, EndsTheBodyWithOneDumpAndTheProcessGoesOn)
{
    BodyRun run;
    const long long before = NowMilliseconds();
    const bool returned = RunOnWorker(GetParam().body, &run);
    const long long after = NowMilliseconds();

    EXPECT_FALSE(returned);
    EXPECT_FALSE(run.reachedEnd);
    ASSERT_NE(run.threadId, 0);
    const ThreadDumps dumps(run.threadId);
    ASSERT_EQ(dumps.Files().size(), 1u);
    const long long stamp = dumps.StampOf(dumps.Files()[0]);
    EXPECT_GE(stamp, before) << dumps.Files()[0];
    EXPECT_LE(stamp, after) << dumps.Files()[0];
    EXPECT_GT(fs::file_size(dumps.Files()[0]), 0u);
}

INSTANTIATE_TEST_SUITE_P(Kinds, CrashGuardFault,
                         testing::Values(FaultCase{"NullPointerWrite", WriteThroughNull},
                                         FaultCase{"IntegerDivisionByZero", DivideByZero},
                                         FaultCase{"EscapingException", ThrowOut},
                                         FaultCase{"StackOverflow", OverflowTheStack}),
                         [](const testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

TEST(CrashGuard, BodyThatReturnsGivesTrueAndNoDump)
{
    BodyRun run;
    EXPECT_TRUE(RunOnWorker(ReturnNormally, &run));
    EXPECT_TRUE(run.reachedEnd);
    const ThreadDumps dumps(run.threadId);
    EXPECT_TRUE(dumps.Files().empty());
}

struct NestedRun {
    BodyRun inner;
    bool innerReturned = true;
    bool outerGoesOn = false;
    BodyRun outer;
};

void RunInnerGuardThenFault(void* argument)
{
    auto* nested = static_cast<NestedRun*>(argument);
    nested->innerReturned = Vorn::RunGuarded(WriteThroughNull, &nested->inner);
    nested->outerGoesOn = true;
    // Dumps of one thread are told apart by their millisecond.
    const long long innerEnd = NowMilliseconds();
    while (NowMilliseconds() == innerEnd)
        std::this_thread::yield();
    DivideByZero(&nested->outer);
}

TEST(CrashGuard, InnerGuardCatchesItsFaultAndTheOuterGuardStillHolds)
{
    NestedRun nested;
    bool outerReturned = true;
    std::thread worker([&] { outerReturned = Vorn::RunGuarded(RunInnerGuardThenFault, &nested); });
    worker.join();

    EXPECT_FALSE(nested.innerReturned);
    EXPECT_TRUE(nested.outerGoesOn);
    EXPECT_FALSE(outerReturned);
    EXPECT_FALSE(nested.outer.reachedEnd);
    ASSERT_EQ(nested.inner.threadId, nested.outer.threadId);
    const ThreadDumps dumps(nested.inner.threadId);
    EXPECT_EQ(dumps.Files().size(), 2u);
}

#ifdef _WIN32
constexpr size_t kPageSize = 4096;

// Address space that is reserved and never committed: any access to it faults.
class ReservedPage {
public:
    ReservedPage() : m_address(VirtualAlloc(nullptr, kPageSize, MEM_RESERVE, PAGE_NOACCESS)) {}
    ~ReservedPage() { VirtualFree(m_address, 0, MEM_RELEASE); }
    ReservedPage(const ReservedPage&) = delete;
    ReservedPage& operator=(const ReservedPage&) = delete;

    void* Address() const { return m_address; }

private:
    void* m_address;
};

struct ProbeRun {
    BodyRun run;
    void* page = nullptr;
    int faultsSeen = 0; // the faults on the page that the body's own handling reported
};

// kernel32 probes the page inside an exception handler of its own and reports it unusable.
[[gnu::noinline]] void ProbeThroughTheSystem(void* argument)
{
    auto* probe = static_cast<ProbeRun*>(argument);
    probe->run.threadId = CurrentThreadId();
    probe->faultsSeen += IsBadReadPtr(probe->page, sizeof(int)) ? 1 : 0;
    probe->faultsSeen += IsBadWritePtr(probe->page, sizeof(int)) ? 1 : 0;
    probe->run.reachedEnd = true;
}

// The run whose page the body's own filter commits on demand.
constinit thread_local ProbeRun* t_onDemand = nullptr;

} // namespace

// The body's own exception filter: commits the page when an access to it faults, and the access is done again.
extern "C" LONG QuillrunTestCommitOnDemand(EXCEPTION_POINTERS* pointers, void*)
{
    const EXCEPTION_RECORD* record = pointers->ExceptionRecord;
    ProbeRun* const probe = t_onDemand;
    if (!probe || record->ExceptionCode != EXCEPTION_ACCESS_VIOLATION || record->NumberParameters < 2)
        return EXCEPTION_CONTINUE_SEARCH;
    const auto address = static_cast<uintptr_t>(record->ExceptionInformation[1]);
    const auto page = reinterpret_cast<uintptr_t>(probe->page);
    if (address < page || address >= page + kPageSize ||
        !VirtualAlloc(probe->page, kPageSize, MEM_COMMIT, PAGE_READWRITE))
        return EXCEPTION_CONTINUE_SEARCH;
    ++probe->faultsSeen;
    return EXCEPTION_CONTINUE_EXECUTION;
}

namespace {

// Writes to the page and reads it back inside a frame of its own whose filter is QuillrunTestCommitOnDemand. The
// frame's bounds are labels of one name in this file: the function must be neither inlined nor copied.
[[gnu::noinline, gnu::noclone]] void WriteUnderOwnHandler(void* argument)
{
    auto* probe = static_cast<ProbeRun*>(argument);
    probe->run.threadId = CurrentThreadId();
    t_onDemand = probe;
    volatile int* const target = static_cast<volatile int*>(probe->page);
    __try1(QuillrunTestCommitOnDemand);
    *target = 7;
    __except1;
    t_onDemand = nullptr;
    probe->run.reachedEnd = *target == 7;
}

struct HandledCase {
    const char* name;
    void (*body)(void*);
    int faults; // how many faults the body's handling reports
};

class CrashGuardHandledFault : public testing::TestWithParam<HandledCase> {};

TEST_P(CrashGuardHandledFault, BodyRunsToItsEndWithoutADump)
{
    ReservedPage page;
    ASSERT_NE(page.Address(), nullptr);
    ProbeRun probe;
    probe.page = page.Address();

    EXPECT_TRUE(RunOnWorker(GetParam().body, &probe));
    EXPECT_TRUE(probe.run.reachedEnd);
    EXPECT_EQ(probe.faultsSeen, GetParam().faults);
    ASSERT_NE(probe.run.threadId, 0);
    const ThreadDumps dumps(probe.run.threadId);
    EXPECT_TRUE(dumps.Files().empty());
}

INSTANTIATE_TEST_SUITE_P(Handlers, CrashGuardHandledFault,
                         testing::Values(HandledCase{"SystemProbe", ProbeThroughTheSystem, 2},
                                         HandledCase{"OwnFrameHandler", WriteUnderOwnHandler, 1}),
                         [](const testing::TestParamInfo<HandledCase>& info) { return std::string(info.param.name); });
#endif

#ifndef _WIN32
struct StackRun {
    stack_t inside{};
    BodyRun run;
};

void RecordAlternateStackThenFault(void* argument)
{
    auto* record = static_cast<StackRun*>(argument);
    sigaltstack(nullptr, &record->inside);
    WriteThroughNull(&record->run);
}

TEST(CrashGuard, AlternateStackIsTheGuardsWhileItRunsAndTheOldOneAfter)
{
    StackRun record;
    stack_t before{};
    stack_t after{};
    bool returned = true;
    std::thread worker([&] {
        sigaltstack(nullptr, &before);
        returned = Vorn::RunGuarded(RecordAlternateStackThenFault, &record);
        sigaltstack(nullptr, &after);
    });
    worker.join();
    const ThreadDumps dumps(record.run.threadId);

    EXPECT_FALSE(returned);
    EXPECT_EQ(record.inside.ss_flags & SS_DISABLE, 0);
    EXPECT_NE(record.inside.ss_sp, before.ss_sp);
    EXPECT_EQ(after.ss_sp, before.ss_sp);
    EXPECT_EQ(after.ss_size, before.ss_size);
    EXPECT_EQ(after.ss_flags, before.ss_flags);
}
#endif

constexpr int kEarlierHandlerExitCode = 3;

void DoNothing(void*)
{}

void FaultOnTheMainThread()
{
    BodyRun run;
    WriteThroughNull(&run);
}

#ifdef _WIN32

LONG WINAPI EarlierHandler(EXCEPTION_POINTERS*)
{
    static const char text[] = "earlier handler ran\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), text, sizeof text - 1, &written, nullptr);
    TerminateProcess(GetCurrentProcess(), kEarlierHandlerExitCode);
    return EXCEPTION_CONTINUE_SEARCH;
}

// In a fresh child process: a last-chance handler of its own, then the guard's handler before it.
void InstallEarlierHandlerThenGuard()
{
    SetUnhandledExceptionFilter(EarlierHandler);
    Vorn::RunGuarded(DoNothing, nullptr);
}

// Not a fault of the processor: an exception of the program's own, which the guard leaves to whoever expects it.
void RaiseOnGuardedThread(void*)
{
    RaiseException(0xE0000001, 0, 0, nullptr);
}

void RaiseOnAGuardedThread()
{
    std::thread worker([] { Vorn::RunGuarded(RaiseOnGuardedThread, nullptr); });
    worker.join();
}

#else

void EarlierHandler(int)
{
    static const char text[] = "earlier handler ran\n";
    (void)!write(STDERR_FILENO, text, sizeof text - 1);
    _exit(kEarlierHandlerExitCode);
}

// In a fresh child process: a handler of its own for SIGSEGV, then the guard's handlers over it.
void InstallEarlierHandlerThenGuard()
{
    struct sigaction action {};
    action.sa_handler = EarlierHandler;
    sigemptyset(&action.sa_mask);
    sigaction(SIGSEGV, &action, nullptr);
    Vorn::RunGuarded(DoNothing, nullptr);
}

void RaiseOnGuardedThread(void*)
{
    raise(SIGSEGV);
}

void SendSignalToGuardedThread()
{
    std::thread worker([] { Vorn::RunGuarded(RaiseOnGuardedThread, nullptr); });
    worker.join();
}

#endif

struct UnhandledCase {
    const char* name;
    void (*crash)();
};

class CrashGuardDeathTest : public testing::TestWithParam<UnhandledCase> {};

TEST_P(CrashGuardDeathTest, LeavesItToTheEarlierHandler)
{
    // A freshly started child, so that its earlier handler comes before the guard's.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            InstallEarlierHandlerThenGuard();
            GetParam().crash();
        },
        testing::ExitedWithCode(kEarlierHandlerExitCode), "earlier handler ran");
}

#ifdef _WIN32
INSTANTIATE_TEST_SUITE_P(Unhandled, CrashGuardDeathTest,
                         testing::Values(UnhandledCase{"FaultOutsideAnyGuard", FaultOnTheMainThread},
                                         UnhandledCase{"OwnExceptionOnAGuardedThread", RaiseOnAGuardedThread}),
                         [](const testing::TestParamInfo<UnhandledCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(CrashGuardDeathTest, FaultOutsideAnyGuardIsAnOrdinaryCrash)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The process ends with the fault's code as its exit code.
    EXPECT_EXIT(
        {
            Vorn::RunGuarded(DoNothing, nullptr);
            FaultOnTheMainThread();
        },
        testing::ExitedWithCode(static_cast<int>(EXCEPTION_ACCESS_VIOLATION)), "");
}
#else
INSTANTIATE_TEST_SUITE_P(Unhandled, CrashGuardDeathTest,
                         testing::Values(UnhandledCase{"FaultOutsideAnyGuard", FaultOnTheMainThread},
                                         UnhandledCase{"SignalSentToAGuardedThread", SendSignalToGuardedThread}),
                         [](const testing::TestParamInfo<UnhandledCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(CrashGuardDeathTest, FaultOutsideAnyGuardIsAnOrdinaryCrash)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // The sanitizer's own handler was there first: it reports the fault and exits.
    EXPECT_DEATH(
        {
            Vorn::RunGuarded(DoNothing, nullptr);
            FaultOnTheMainThread();
        },
        "SEGV");
#else
    EXPECT_EXIT(
        {
            Vorn::RunGuarded(DoNothing, nullptr);
            FaultOnTheMainThread();
        },
        testing::KilledBySignal(SIGSEGV), "");
#endif
}
#endif

} // namespace
