// SPDX-License-Identifier: MIT
// A shared list's costs: a save of one change with its checks (the file compared with the base, written, compared
// again just before the rename, the base kept with its hash) next to the same bytes put in place with one write, one
// fsync and a rename, and next to the program's plain save of the same change (Config::SaveListFile), at 1,000 and
// 10,000 entries; and a change of one entry made elsewhere taken into a 10,000-entry list, from the watch's snapshot to
// the refreshed list, through the dialog over the tests' recording fake port. Goals: the save within 2x of its floor;
// the change within 30 ms.
#include "app/CQuillrunDlg.h"
#include "app/CSharedList.h"
#include "app/ListStore.h"
#include "app/ShortcutList.h"
#include "bench/EntryMaker.h"
#include "bench/FloorWrite.h"
#include "config/ListFile.h"
#include "tests/fake/FakePort.h"
#include "vorn/ContentHash.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <span>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bench::ReadBytes;
using Bench::WriteInPlace;

const fs::path kScratch = QUILLRUN_SHARED_LIST_SCRATCH;

std::vector<ShortcutEntry> MakeList(size_t size)
{
    Bench::EntryMaker maker;
    std::vector<ShortcutEntry> entries;
    for (size_t i = 0; i < size; ++i)
        entries.push_back(maker.Next());
    SortShortcuts(entries);
    return entries;
}

const ShortcutEntry kExtra("zz extra entry", "-x", "/usr/bin/extra", "/usr/bin");

// One change at a time: the extra entry added, then removed again.
void Toggle(std::vector<ShortcutEntry>& entries)
{
    const auto extra = std::find_if(entries.begin(), entries.end(),
                                    [](const ShortcutEntry& entry) { return entry.Path == kExtra.Path; });
    if (extra != entries.end())
        entries.erase(extra);
    else
        entries.push_back(kExtra);
    SortShortcuts(entries);
}

void BM_SharedSave(benchmark::State& state)
{
    const std::string path = (kScratch / ("shared-" + std::to_string(state.range(0)) + ".xml")).string();
    std::vector<ShortcutEntry> entries = MakeList(static_cast<size_t>(state.range(0)));
    CListStore store;
    CSharedList shared(store);
    if (!shared.SaveAs(path, entries)) {
        state.SkipWithError("the list could not be saved");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        Toggle(entries);
        state.ResumeTiming();
        if (!shared.Save(entries))
            state.SkipWithError("the save failed");
    }
    state.counters["bytes"] = static_cast<double>(fs::file_size(path));
}

// The same change saved as the program saves a list without checks (Config::SaveListFile), for what the checks add.
void BM_PlainSave(benchmark::State& state)
{
    const std::string path = (kScratch / ("plain-" + std::to_string(state.range(0)) + ".xml")).string();
    std::vector<ShortcutEntry> entries = MakeList(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        Toggle(entries);
        state.ResumeTiming();
        if (!Config::SaveListFile(path, std::span<const ShortcutEntry>(entries)))
            state.SkipWithError("the save failed");
    }
    state.counters["bytes"] = static_cast<double>(fs::file_size(path));
}

void BM_WriteFsyncRename(benchmark::State& state)
{
    const std::string path = (kScratch / ("floor-" + std::to_string(state.range(0)) + ".xml")).string();
    std::vector<ShortcutEntry> entries = MakeList(static_cast<size_t>(state.range(0)));
    if (!Config::SaveListFile(path, std::span<const ShortcutEntry>(entries))) {
        state.SkipWithError("the list could not be saved");
        return;
    }
    const std::string bytes = ReadBytes(path);
    for (auto _ : state) {
        if (!WriteInPlace(path, bytes))
            state.SkipWithError("the floor write failed");
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
}

// The dialog with a loaded list of `size` entries, and the two versions of its file that other writers leave.
struct TakeFixture {
    Fake::FakeWindowSystem system;
    Fake::FakeShell shell{system.log};
    CQuillrunDlg dialog{system, shell};
    std::string path;
    ListFileSnapshot versions[2];
    std::string error;

    explicit TakeFixture(size_t size)
    {
        system.SetApplicationTitle("Quillrun");
        path = (kScratch / "take.xml").string();
        std::vector<ShortcutEntry> entries = MakeList(size);
        for (int i = 0; i < 2; ++i) {
            if (!Config::SaveListFile(path, std::span<const ShortcutEntry>(entries)) ||
                !Config::LoadListFile(path, versions[i].entries, versions[i].bytes)) {
                error = "the list could not be written";
                return;
            }
            versions[i].hash = Vorn::ContentHash(versions[i].bytes);
            Toggle(entries);
        }
        Toggle(entries);
        if (!dialog.Create()) {
            error = "the dialog could not be created";
            return;
        }
        dialog.LoadConfig(path);
        system.log.clear();
    }
};

TakeFixture* TakeFixtureOf(benchmark::State& state)
{
    static std::map<int64_t, std::unique_ptr<TakeFixture>> fixtures;
    auto& fixture = fixtures[state.range(0)];
    if (!fixture)
        fixture = std::make_unique<TakeFixture>(static_cast<size_t>(state.range(0)));
    if (!fixture->error.empty()) {
        state.SkipWithError(fixture->error.c_str());
        return nullptr;
    }
    return fixture.get();
}

void BM_TakeOneChange(benchmark::State& state)
{
    TakeFixture* fixture = TakeFixtureOf(state);
    if (!fixture)
        return;
    // The list loaded is version 0 with the extra entry; versions 1 and 0 follow in turn.
    int next = 1;
    for (auto _ : state) {
        state.PauseTiming();
        ListFileSnapshot snapshot = fixture->versions[next];
        fixture->system.log.clear();
        state.ResumeTiming();
        fixture->dialog.OnListFileChanged(std::move(snapshot));
        next = 1 - next;
    }
    if (fixture->dialog.Entries().size() + 1 < static_cast<size_t>(state.range(0)))
        state.SkipWithError("the change was not taken");
}

// The same as the first change after a load, whose base's entries are read from the file's bytes then.
void BM_TakeOneChangeAfterLoad(benchmark::State& state)
{
    TakeFixture* fixture = TakeFixtureOf(state);
    if (!fixture)
        return;
    for (auto _ : state) {
        state.PauseTiming();
        fixture->dialog.LoadConfig(fixture->path);
        const bool holdsFirst = Vorn::ContentHash(ReadBytes(fixture->path)) == fixture->versions[0].hash;
        ListFileSnapshot snapshot = fixture->versions[holdsFirst ? 1 : 0];
        fixture->system.log.clear();
        state.ResumeTiming();
        fixture->dialog.OnListFileChanged(std::move(snapshot));
    }
    if (fixture->dialog.Entries().size() + 1 < static_cast<size_t>(state.range(0)))
        state.SkipWithError("the change was not taken");
}

} // namespace

int main(int argc, char** argv)
{
    std::error_code error;
    fs::create_directories(kScratch, error);
    // The kept bases go below the start folder, as the program's do.
    fs::current_path(kScratch, error);
    if (error) {
        std::fprintf(stderr, "cannot use %s: %s\n", kScratch.c_str(), error.message().c_str());
        return 1;
    }
    for (const int64_t size : {1000, 10000}) {
        for (auto* benchmark : {benchmark::RegisterBenchmark("BM_SharedSave", BM_SharedSave),
                                benchmark::RegisterBenchmark("BM_PlainSave", BM_PlainSave),
                                benchmark::RegisterBenchmark("BM_WriteFsyncRename", BM_WriteFsyncRename)})
            benchmark->Arg(size)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->MinTime(0.2)
                ->Repetitions(5)
                ->ReportAggregatesOnly();
    }
    for (auto* benchmark : {benchmark::RegisterBenchmark("BM_TakeOneChange", BM_TakeOneChange),
                            benchmark::RegisterBenchmark("BM_TakeOneChangeAfterLoad", BM_TakeOneChangeAfterLoad)})
        benchmark->Arg(10000)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MinTime(0.2)
            ->Repetitions(5)
            ->ReportAggregatesOnly();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
