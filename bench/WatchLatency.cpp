// SPDX-License-Identifier: MIT
// From a change landing in the list file's folder (a rename, as sync clients write) to OnListFileChanged, on the Qt
// port's real folder watch and timers, at 10,000 entries: the wall-clock time of each of 20 rounds, their median and
// their longest, on one line. With two folders, the list is watched in the first and written in the second: a mount
// of it (bindfs with attribute caching) watched, its source written, as another machine's write would land.
//   quillrun_watch_latency [WATCHED_FOLDER WRITTEN_FOLDER]
#include "app/CListWatch.h"

#include "EntryMaker.h"
#include "config/ListFile.h"
#include "platform/qt/QtWindowSystem.h"
#include "vorn/FileStat.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

class TimingEvents : public IListFileEvents {
public:
    void OnListFileChanged(ListFileSnapshot&& snapshot) override
    {
        told = Clock::now();
        entries = snapshot.entries.size();
        if (loop)
            loop->quit();
    }
    void OnListFileGone() override {}
    void OnListFileUnreadable() override {}
    void OnConflictCopy(const std::string&) override {}

    Clock::time_point told;
    size_t entries = 0;
    QEventLoop* loop = nullptr;
};

} // namespace

int main(int argc, char** argv)
{
    constexpr size_t kEntries = 10000;
    const bool mounted = argc == 3;
    const int rounds = mounted ? 8 : 20;
    const fs::path folder = mounted ? fs::path(argv[2]) : fs::path(QUILLRUN_WATCH_SCRATCH) / "latency";
    const fs::path watched = mounted ? fs::path(argv[1]) : folder;
    fs::create_directories(folder);
    const std::string list = (folder / "List.xml").string();

    Bench::EntryMaker maker;
    std::vector<ShortcutEntry> entries;
    for (size_t i = 0; i < kEntries; ++i)
        entries.push_back(maker.Next());
    std::vector<fs::path> versions;
    for (int version = 0; version < 2; ++version) {
        entries[kEntries / 2].Name = "Changed entry " + std::to_string(version);
        versions.push_back(folder / ("version" + std::to_string(version)));
        if (!Config::SaveListFile(versions.back().string(), std::span<const ShortcutEntry>(entries)))
            return 1;
    }
    fs::copy_file(versions[0], list, fs::copy_options::overwrite_existing);

    Platform::QtWindowSystem port(argc, argv, nullptr);
    TimingEvents events;
    CListWatch watch(port, events);
    watch.WatchListFile((watched / "List.xml").string(), 0);
    std::vector<double> milliseconds;
    for (int round = 1; round <= rounds; ++round) {
        const fs::path temporary = folder / ".List.xml.tmp";
        fs::copy_file(versions[round % 2], temporary, fs::copy_options::overwrite_existing);
        QEventLoop loop;
        events.loop = &loop;
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        const Clock::time_point landed = Clock::now();
        fs::rename(temporary, list);
        events.told = {};
        loop.exec();
        events.loop = nullptr;
        if (events.told == Clock::time_point() || events.entries != kEntries) {
            std::printf("round %d: no change told within 10 s\n", round);
            return 1;
        }
        milliseconds.push_back(std::chrono::duration<double, std::milli>(events.told - landed).count());
    }
    std::sort(milliseconds.begin(), milliseconds.end());
    std::printf("watch_latency entries=%zu rounds=%d median_ms=%.1f max_ms=%.1f min_ms=%.1f notification=%s "
                "stale_metadata=%s\n",
                kEntries, rounds, milliseconds[rounds / 2], milliseconds.back(), milliseconds.front(),
                watch.HasNotification() ? "yes" : "no", Vorn::MayServeStaleMetadata(watched.string()) ? "yes" : "no");
    std::error_code ignored;
    if (!mounted)
        fs::remove_all(folder, ignored);
    return 0;
}
