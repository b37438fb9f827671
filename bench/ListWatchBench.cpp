// SPDX-License-Identifier: MIT
// The watch of a list file on the tests' fake port, over a real file in the build tree: the cost of one idle poll
// (the file's metadata only), and the work on the program's thread from a settled change to OnListFileChanged
// (read, hash, parse) at 1,000 and 10,000 entries.
#include "app/CListWatch.h"

#include "EntryMaker.h"
#include "config/ListFile.h"
#include "tests/fake/FakePort.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class CountingEvents : public IListFileEvents {
public:
    void OnListFileChanged(ListFileSnapshot&& snapshot) override
    {
        ++changes;
        entries = snapshot.entries.size();
    }
    void OnListFileGone() override { ++others; }
    void OnListFileUnreadable() override { ++others; }
    void OnConflictCopy(const std::string&) override { ++others; }

    int changes = 0;
    int others = 0;
    size_t entries = 0;
};

struct Scratch {
    Scratch()
    {
        fs::create_directories(folder);
        list = (folder / "List.xml").string();
    }
    ~Scratch()
    {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    // Two versions of a list of `count` entries that differ in one entry's name, written beside the list file.
    void MakeVersions(size_t count)
    {
        Bench::EntryMaker maker;
        std::vector<ShortcutEntry> entries;
        for (size_t i = 0; i < count; ++i)
            entries.push_back(maker.Next());
        for (int version = 0; version < 2; ++version) {
            entries[count / 2].Name = "Changed entry " + std::to_string(version);
            const std::string path = (folder / ("version" + std::to_string(version))).string();
            if (!Config::SaveListFile(path, std::span<const ShortcutEntry>(entries)))
                std::fprintf(stderr, "cannot write %s\n", path.c_str());
        }
    }
    // Puts a copy of version `version` in place of the list file by a rename, as a sync client does.
    void PutVersion(int version) const
    {
        const fs::path temporary = folder / ".List.xml.tmp";
        fs::copy_file(folder / ("version" + std::to_string(version)), temporary, fs::copy_options::overwrite_existing);
        fs::rename(temporary, list);
    }

    fs::path folder = QUILLRUN_WATCH_SCRATCH;
    std::string list;
};

// A list of `entries` entries in the scratch folder, watched over the fake port.
struct WatchedList {
    explicit WatchedList(size_t entries)
    {
        scratch.MakeVersions(entries);
        scratch.PutVersion(0);
        watch.WatchListFile(scratch.list, 0);
    }

    Scratch scratch;
    Fake::FakeWindowSystem port;
    CountingEvents events;
    CListWatch watch{port, events, [this] { return port.loop.now; }};
};

void BM_IdlePoll(benchmark::State& state)
{
    WatchedList watched(static_cast<size_t>(state.range(0)));
    auto& [scratch, port, events, watch] = watched;
    for (auto _ : state)
        watch.Poll();
    if (watch.ContentReads() != 0 || events.changes != 0)
        state.SkipWithError("an idle poll read the file");
}
BENCHMARK(BM_IdlePoll)->Arg(10000);

void BM_SettledChangeToEvent(benchmark::State& state)
{
    WatchedList watched(static_cast<size_t>(state.range(0)));
    auto& [scratch, port, events, watch] = watched;
    int version = 0;
    for (auto _ : state) {
        state.PauseTiming();
        version = 1 - version;
        scratch.PutVersion(version);
        port.folderWatch->events.OnFolderChanged("List.xml");
        // The poll's look at the new stamp now, so that no poll timed within the settling moves the read on.
        watch.Poll();
        port.AdvanceTime(CListWatch::kSettleMilliseconds - 1);
        state.ResumeTiming();
        port.AdvanceTime(1);
    }
    if (events.changes != static_cast<int>(state.iterations()) || events.entries != size_t(state.range(0)))
        state.SkipWithError("not every change was told, whole");
}
BENCHMARK(BM_SettledChangeToEvent)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
