// SPDX-License-Identifier: MIT
// The cost of one log call and the lines per second that reach the file, one write() per line: Vorn's log
// writer next to spdlog's asynchronous logger flushing after every line, and a bare write() loop as the floor.
// Usage: quillrun_log_bench [LINES [ROUNDS [CONFIGURATION]]]   (defaults 1000000, 3, all)
// Each run is a forked child in a fresh folder under /tmp: the log level table and its writer are made by the
// first call and live until exit.
#include "vorn/log/Log.h"

#include <spdlog/async.h>
#include <spdlog/async_logger.h>
#include <spdlog/sinks/basic_file_sink.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kCaller = "CQuillrunDlg::LoadConfig";
constexpr const char* kConfigPath = "CFG/Quillrun_Cfg.xml";
// "HH:MM:SS,mmm<TAB>" + "CQuillrunDlg::LoadConfig Load Failed CFG. CFG/Quillrun_Cfg.xml" + line end.
constexpr size_t kLineLength = 13 + 62 + 1;
constexpr auto kDrainTimeout = std::chrono::seconds(60);

// Set by SIGINT or SIGTERM: the current child is ended and its folder removed before the bench exits.
volatile std::sig_atomic_t g_stopped = 0;

void OnStop(int)
{
    g_stopped = 1;
}

struct RunResult {
    bool Ok = false;
    uint64_t P50 = 0; // nanoseconds per call
    uint64_t P99 = 0;
    uint64_t Lines = 0;
    double Seconds = 0; // from the first timed call until every line is in the file
};

struct Configuration {
    const char* Name;
    int Producers;
};

constexpr Configuration kConfigurations[] = {
    {"floor", 1}, {"quillrun", 1}, {"quillrun", 2}, {"spdlog", 1}, {"spdlog", 2},
};

uint64_t FolderBytes(const std::filesystem::path& folder)
{
    std::error_code error;
    uint64_t bytes = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.is_regular_file(error))
            bytes += entry.file_size(error);
    }
    return bytes;
}

uint64_t FileBytes(const std::filesystem::path& file)
{
    std::error_code error;
    const uint64_t bytes = std::filesystem::file_size(file, error);
    return error ? 0 : bytes;
}

uint64_t Percentile(std::vector<uint64_t>& values, double fraction)
{
    const auto at = values.begin() + static_cast<std::ptrdiff_t>(fraction * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), at, values.end());
    return *at;
}

// Runs `producers` threads that share `lines` calls of `logCall`, each call timed on its own, and waits until
// `bytesInFile` reports `expectedBytes`.
template <typename LogCall, typename BytesInFile>
RunResult Produce(int producers, size_t lines, LogCall logCall, BytesInFile bytesInFile, uint64_t expectedBytes)
{
    const size_t perProducer = lines / static_cast<size_t>(producers);
    // Touched before the start, so that no page fault lands inside a timed call.
    std::vector<std::vector<uint64_t>> costs(static_cast<size_t>(producers), std::vector<uint64_t>(perProducer, 1));

    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (auto& own : costs) {
        threads.emplace_back([&, perProducer] {
            ready.fetch_add(1);
            while (!go.load(std::memory_order_acquire))
                std::this_thread::yield();
            for (size_t i = 0; i < perProducer; ++i) {
                const auto start = Clock::now();
                logCall();
                const auto end = Clock::now();
                own[i] =
                    static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(end - start).count());
            }
        });
    }
    while (ready.load() != producers)
        std::this_thread::yield();

    const auto start = Clock::now();
    go.store(true, std::memory_order_release);
    for (auto& thread : threads)
        thread.join();
    while (bytesInFile() < expectedBytes) {
        if (Clock::now() - start > kDrainTimeout)
            return {};
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    const auto end = Clock::now();

    std::vector<uint64_t> all;
    all.reserve(perProducer * costs.size());
    for (const auto& own : costs)
        all.insert(all.end(), own.begin(), own.end());
    RunResult result;
    result.Ok = bytesInFile() == expectedBytes;
    result.P50 = Percentile(all, 0.50);
    result.P99 = Percentile(all, 0.99);
    result.Lines = all.size();
    result.Seconds = std::chrono::duration<double>(end - start).count();
    return result;
}

RunResult RunQuillrun(int producers, size_t lines)
{
    // The first call makes the level table and the writer, and opens the file.
    Vorn::CLogError().Format("%s Load Failed CFG. %s", kCaller, kConfigPath);
    const size_t timed = lines - lines % static_cast<size_t>(producers);
    return Produce(
        producers, timed, [] { Vorn::CLogError().Format("%s Load Failed CFG. %s", kCaller, kConfigPath); },
        [] { return FolderBytes("Log"); }, (timed + 1) * kLineLength);
}

RunResult RunSpdlog(int producers, size_t lines)
{
    auto pool = std::make_shared<spdlog::details::thread_pool>(8192, 1);
    auto sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>("spdlog.log");
    auto logger =
        std::make_shared<spdlog::async_logger>("bench", std::move(sink), pool, spdlog::async_overflow_policy::block);
    logger->set_pattern("%H:%M:%S,%e\t%v");
    logger->set_level(spdlog::level::trace);
    logger->flush_on(spdlog::level::trace);
    logger->error("{} Load Failed CFG. {}", kCaller, kConfigPath);

    const size_t timed = lines - lines % static_cast<size_t>(producers);
    const RunResult result = Produce(
        producers, timed, [&logger] { logger->error("{} Load Failed CFG. {}", kCaller, kConfigPath); },
        [] { return FileBytes("spdlog.log"); }, (timed + 1) * kLineLength);
    logger.reset();
    return result;
}

// One write() per line of the same bytes, on this thread: what the writers cannot beat.
RunResult RunFloor(size_t lines)
{
    char line[kLineLength + 1];
    std::snprintf(line, sizeof line, "12:34:56,789\t%s Load Failed CFG. %s\n", kCaller, kConfigPath);
    const int file = ::open("floor.log", O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (file < 0)
        return {};
    RunResult result;
    result.Ok = true;
    const auto start = Clock::now();
    for (size_t i = 0; i < lines; ++i) {
        if (::write(file, line, kLineLength) != static_cast<ssize_t>(kLineLength))
            result.Ok = false;
    }
    const auto end = Clock::now();
    ::close(file);
    result.Lines = lines;
    result.Seconds = std::chrono::duration<double>(end - start).count();
    return result;
}

RunResult RunConfiguration(const Configuration& configuration, size_t lines)
{
    const std::string_view name = configuration.Name;
    if (name == "quillrun")
        return RunQuillrun(configuration.Producers, lines);
    if (name == "spdlog")
        return RunSpdlog(configuration.Producers, lines);
    return RunFloor(lines);
}

// Runs one configuration in a child process whose working directory is a new folder, removed afterwards.
RunResult RunInChild(const Configuration& configuration, size_t lines)
{
    char folder[] = "/tmp/quillrun_log_bench.XXXXXX";
    if (!::mkdtemp(folder))
        return {};
    std::error_code error;
    int channel[2];
    if (::pipe(channel) != 0) {
        std::filesystem::remove_all(folder, error);
        return {};
    }

    RunResult result;
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGTERM, SIG_DFL);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        ::close(channel[0]);
        if (::chdir(folder) == 0)
            result = RunConfiguration(configuration, lines);
        const bool sent = ::write(channel[1], &result, sizeof result) == static_cast<ssize_t>(sizeof result);
        // exit, not _exit: the log level table is destroyed by an atexit handler.
        std::exit(sent ? EXIT_SUCCESS : EXIT_FAILURE);
    }
    ::close(channel[1]);
    // A stop signal interrupts the read and the wait.
    if (child < 0 || ::read(channel[0], &result, sizeof result) != static_cast<ssize_t>(sizeof result))
        result = {};
    ::close(channel[0]);
    if (child > 0) {
        if (g_stopped)
            ::kill(child, SIGKILL);
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR)
            ::kill(child, SIGKILL);
    }
    std::filesystem::remove_all(folder, error);
    return result;
}

uint64_t Median(std::vector<uint64_t> values)
{
    return Percentile(values, 0.5);
}

double Median(std::vector<double> values)
{
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    const size_t lines = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1000000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    const std::string_view only = argc > 3 ? argv[3] : "";
    if (lines < 2 || rounds < 1) {
        std::fprintf(stderr, "usage: %s [LINES [ROUNDS [floor|quillrun|spdlog]]]\n", argv[0]);
        return EXIT_FAILURE;
    }

    struct sigaction stop = {};
    stop.sa_handler = OnStop; // no SA_RESTART: the parent's read and wait return early
    ::sigaction(SIGINT, &stop, nullptr);
    ::sigaction(SIGTERM, &stop, nullptr);

    constexpr size_t kCount = std::size(kConfigurations);
    std::vector<std::vector<RunResult>> results(kCount);
    bool ok = true;
    // Rounds outside, so that a slow spell of the machine falls on every configuration alike.
    for (int round = 0; round < rounds; ++round) {
        for (size_t i = 0; i < kCount; ++i) {
            if (!only.empty() && only != kConfigurations[i].Name)
                continue;
            const RunResult result = RunInChild(kConfigurations[i], lines);
            if (g_stopped)
                return EXIT_FAILURE;
            if (!result.Ok) {
                std::fprintf(stderr, "%s, %d producer(s): run failed\n", kConfigurations[i].Name,
                             kConfigurations[i].Producers);
                ok = false;
            }
            results[i].push_back(result);
        }
    }

    std::printf("%zu lines of %zu bytes, one write() per line; median of %d round(s)\n", lines, kLineLength, rounds);
    std::printf("%-10s %9s %9s %9s %12s\n", "config", "producers", "p50 ns", "p99 ns", "lines/s");
    for (size_t i = 0; i < kCount; ++i) {
        if (results[i].empty())
            continue;
        std::vector<uint64_t> p50;
        std::vector<uint64_t> p99;
        std::vector<double> rates;
        for (const RunResult& result : results[i]) {
            p50.push_back(result.P50);
            p99.push_back(result.P99);
            rates.push_back(result.Seconds > 0 ? static_cast<double>(result.Lines) / result.Seconds : 0);
        }
        const bool timedCalls = std::string_view(kConfigurations[i].Name) != "floor";
        char p50Text[24] = "-";
        char p99Text[24] = "-";
        if (timedCalls) {
            std::snprintf(p50Text, sizeof p50Text, "%llu", static_cast<unsigned long long>(Median(p50)));
            std::snprintf(p99Text, sizeof p99Text, "%llu", static_cast<unsigned long long>(Median(p99)));
        }
        std::printf("%-10s %9d %9s %9s %12.0f\n", kConfigurations[i].Name, kConfigurations[i].Producers, p50Text,
                    p99Text, Median(rates));
    }
    return ok ? EXIT_SUCCESS : EXIT_FAILURE;
}
