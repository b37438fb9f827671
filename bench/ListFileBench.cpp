// SPDX-License-Identifier: MIT
// Loading and saving a list file of 1,000, 10,000 and 100,000 entries, each next to its floor on the same file:
// the dialog's LoadConfig (read, convert, parse, build the entries, sort, show, write the record) against
// TinyXML's own LoadFile, and the dialog's SaveConfig against the same bytes put in place with one write, one
// fsync and a rename. The dialog runs over the recording fake port, its start folder a scratch folder in the
// build tree, so the files live on the build's file system. The table at the end gives the medians of each and
// its ratio to the floor.
#include "app/CQuillrunDlg.h"
#include "app/ShortcutEntry.h"
#include "bench/EntryMaker.h"
#include "bench/FloorWrite.h"
#include "config/SettingRecord.h"
#include "tests/fake/FakePort.h"
#include "vorn/Path.h"

#include <benchmark/benchmark.h>
#include <tinyxml.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bench::ReadBytes;
using Bench::WriteInPlace;

const fs::path kScratch = QUILLRUN_LIST_FILE_SCRATCH;

// Equal lists, but for the order of entries whose names sort alike.
bool SameEntries(const std::vector<ShortcutEntry>& a, const std::vector<ShortcutEntry>& b)
{
    using Fields = std::tuple<std::string_view, std::string_view, std::string_view, std::string_view>;
    const auto sortedFields = [](const std::vector<ShortcutEntry>& entries) {
        std::vector<Fields> fields;
        fields.reserve(entries.size());
        for (const ShortcutEntry& e : entries)
            fields.emplace_back(e.Name, e.Parameter, e.Path, e.Folder);
        std::sort(fields.begin(), fields.end());
        return fields;
    };
    return sortedFields(a) == sortedFields(b);
}

// One dialog holding a list of `size` entries, and the file it saved them to.
struct ListFixture {
    Fake::FakeWindowSystem system;
    Fake::FakeShell shell{system.log};
    CQuillrunDlg dialog{system, shell};
    std::string path;
    std::string bytes;
    std::vector<ShortcutEntry> sorted;
    std::string error;

    explicit ListFixture(size_t size)
    {
        system.SetApplicationTitle("Quillrun");
        // At start-up the dialog loads the list its record names: the list of the previous size.
        std::error_code ignored;
        fs::remove(kScratch / Config::kSettingRecordPath, ignored);
        if (!dialog.Create()) {
            error = "the dialog could not be created";
            return;
        }
        Bench::EntryMaker maker;
        dialog.Entries().clear();
        for (size_t i = 0; i < size; ++i)
            dialog.Entries().push_back(maker.Next());
        dialog.RefreshList();
        sorted = dialog.Entries();

        path = (kScratch / ("list-" + std::to_string(size) + ".xml")).string();
        dialog.SaveConfig(path);
        bytes = ReadBytes(path);
        dialog.LoadConfig(path);
        if (bytes.empty() || dialog.CurrentListPath() != path || !SameEntries(dialog.Entries(), sorted))
            error = "the list did not come back as it was saved";
        TiXmlDocument document;
        if (!document.LoadFile(path.c_str()))
            error = std::string("TinyXML refused the file: ") + document.ErrorDesc();
        system.log.clear();
    }
};

ListFixture& Fixture(size_t size)
{
    static std::map<size_t, std::unique_ptr<ListFixture>> fixtures;
    auto& fixture = fixtures[size];
    if (!fixture)
        fixture = std::make_unique<ListFixture>(size);
    return *fixture;
}

// Null, with the run marked failed, when the fixture could not be made.
ListFixture* Prepare(benchmark::State& state)
{
    ListFixture& fixture = Fixture(static_cast<size_t>(state.range(0)));
    if (!fixture.error.empty()) {
        state.SkipWithError(fixture.error.c_str());
        return nullptr;
    }
    return &fixture;
}

void Finish(benchmark::State& state, const ListFixture& fixture)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fixture.bytes.size()));
    state.counters["bytes"] = static_cast<double>(fixture.bytes.size());
}

void BM_LoadConfig(benchmark::State& state)
{
    ListFixture* fixture = Prepare(state);
    if (!fixture)
        return;
    for (auto _ : state) {
        fixture->dialog.LoadConfig(fixture->path);
        benchmark::DoNotOptimize(fixture->dialog.Entries().data());
        // The fake keeps every call it sees.
        state.PauseTiming();
        fixture->system.log.clear();
        state.ResumeTiming();
    }
    if (fixture->dialog.Entries().size() != fixture->sorted.size())
        state.SkipWithError("the list was not loaded");
    Finish(state, *fixture);
}

void BM_TinyXmlLoadFile(benchmark::State& state)
{
    ListFixture* fixture = Prepare(state);
    if (!fixture)
        return;
    for (auto _ : state) {
        TiXmlDocument document;
        if (!document.LoadFile(fixture->path.c_str()))
            state.SkipWithError("TinyXML refused the file");
        benchmark::DoNotOptimize(document.RootElement());
    }
    Finish(state, *fixture);
}

void BM_SaveConfig(benchmark::State& state)
{
    ListFixture* fixture = Prepare(state);
    if (!fixture)
        return;
    for (auto _ : state) {
        fixture->dialog.SaveConfig(fixture->path);
        state.PauseTiming();
        fixture->system.log.clear();
        state.ResumeTiming();
    }
    // Names that sort alike may come back in another order after a load, so the bytes are compared by size;
    // the floor then writes exactly these.
    const std::string saved = ReadBytes(fixture->path);
    if (fixture->system.LastWindow() && !fixture->system.LastWindow()->messageBoxes.empty())
        state.SkipWithError("the list could not be saved");
    else if (saved.size() != fixture->bytes.size())
        state.SkipWithError("the saved file changed");
    fixture->bytes = saved;
    Finish(state, *fixture);
}

void BM_WriteFsyncRename(benchmark::State& state)
{
    ListFixture* fixture = Prepare(state);
    if (!fixture)
        return;
    for (auto _ : state) {
        if (!WriteInPlace(fixture->path, fixture->bytes))
            state.SkipWithError("the floor write failed");
    }
    Finish(state, *fixture);
}

// Each size's load and save next to their floors; all four of a size work on the one file of that size.
void Register()
{
    for (const int64_t size : {1000, 10000, 100000}) {
        for (auto* benchmark : {
                 benchmark::RegisterBenchmark("BM_LoadConfig", BM_LoadConfig),
                 benchmark::RegisterBenchmark("BM_TinyXmlLoadFile", BM_TinyXmlLoadFile),
                 benchmark::RegisterBenchmark("BM_SaveConfig", BM_SaveConfig),
                 benchmark::RegisterBenchmark("BM_WriteFsyncRename", BM_WriteFsyncRename),
             }) {
            benchmark->Arg(size)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.2);
            benchmark->Repetitions(5)->ReportAggregatesOnly();
        }
    }
}

// The console table, then each load and save against its floor by their medians. Real time decides, as a save
// waits for the disk; the processor time shows the work alone, which other programs' load disturbs less.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.aggregate_name == "median" && !run.error_occurred)
                m_medians[run.run_name.args][run.run_name.function_name] = {run.GetAdjustedRealTime(),
                                                                            run.GetAdjustedCPUTime()};
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::ostream& out = GetOutputStream();
        char line[200];
        std::snprintf(line, sizeof line, "\n%-7s %-17s %-17s %-13s %-17s %-17s %s\n", "entries", "LoadConfig ms",
                      "TinyXML ms", "ratio", "SaveConfig ms", "floor ms", "ratio");
        out << line << "        (real / cpu)      (real / cpu)      (real / cpu)  (real / cpu)      (real / cpu)"
            << "      (real)\n";
        for (const auto& [size, medians] : m_medians) {
            const auto get = [&](const char* name) {
                const auto found = medians.find(name);
                return found == medians.end() ? Times{} : found->second;
            };
            const auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
            const Times load = get("BM_LoadConfig");
            const Times parse = get("BM_TinyXmlLoadFile");
            const Times save = get("BM_SaveConfig");
            const Times floor = get("BM_WriteFsyncRename");
            std::snprintf(line, sizeof line,
                          "%-7s %7.2f / %7.2f %7.2f / %7.2f %4.2fx / %4.2fx %7.2f / %7.2f %7.2f / %7.2f %4.2fx\n",
                          size.c_str(), load.Real, load.Cpu, parse.Real, parse.Cpu, ratio(load.Real, parse.Real),
                          ratio(load.Cpu, parse.Cpu), save.Real, save.Cpu, floor.Real, floor.Cpu,
                          ratio(save.Real, floor.Real));
            out << line;
        }
        out << "Medians. Goals: load within 1.3x of TinyXML, save within 2x of the floor.\n";
        out.flush();
    }

private:
    struct Times {
        double Real = 0;
        double Cpu = 0;
    };
    std::map<std::string, std::map<std::string, Times>> m_medians;
};

} // namespace

int main(int argc, char** argv)
{
    std::error_code error;
    fs::create_directories(kScratch, error);
    const fs::path previous = fs::current_path();
    // The dialog writes its record below its start folder.
    fs::current_path(kScratch, error);
    if (error) {
        std::fprintf(stderr, "cannot use %s: %s\n", kScratch.c_str(), error.message().c_str());
        return 1;
    }
    Register();
    // Repetitions of the four run in a random order, so that a load or save and its floor meet the same
    // disturbances; a flag given on the command line comes later and wins.
    std::vector<char*> arguments(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    arguments.insert(arguments.begin() + 1, interleave);
    argc = static_cast<int>(arguments.size());
    argv = arguments.data();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    fs::current_path(previous, error);
    fs::remove_all(kScratch, error);
    return 0;
}
