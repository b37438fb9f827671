// SPDX-License-Identifier: MIT
// Add, Modify and Remove on a list of 10,000 entries through the real dialog window, each with the full sort
// and the list view's refresh. Run on Qt's offscreen platform.
#include "app/CQuillrunDlg.h"
#include "app/Resources.h"
#include "platform/qt/QtDialogWindow.h"
#include "platform/qt/QtShell.h"
#include "platform/qt/QtWindowSystem.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QListView>

#include <benchmark/benchmark.h>

#include <random>
#include <string>

namespace {

// Drives one dialog, built on first use and kept for the whole run, through its command handlers
// as a user would: select a row, fill the fields, call the handler, let Qt process its events. The
// three benchmarks share that dialog, its list and one random generator, so each starts from what
// the previous one left. Setup and restoring the length run with the timer paused.
constexpr int kEntries = 10000;

struct Fixture {
    Platform::QtWindowSystem windowSystem;
    Platform::QtShell shell;
    // Declared after the window system and shell it is constructed with, since members are built
    // in declaration order.
    CQuillrunDlg dialog{windowSystem, shell};
    Platform::QtDialogWindow* window = nullptr;
    // The fixed seed gives the same sequence of names and rows on each run.
    std::mt19937 random{42};

    Fixture()
    {
        dialog.Create();
        window = static_cast<Platform::QtDialogWindow*>(dialog.Window());
        window->show();
        // Filling the entries directly and refreshing once afterwards avoids a refresh per entry.
        for (int i = 0; i < kEntries; ++i) {
            const std::string name = RandomName();
            dialog.Entries().emplace_back(name, "--flag value", "/usr/bin/" + name, "/usr/bin/");
        }
        dialog.RefreshList();
        QApplication::processEvents();
    }

    // Joins four syllables and a number from 0 to 999, such as "kaZumi_ro7". Mixed case,
    // underscores and Hangul vary what the sort compares; names can repeat.
    std::string RandomName()
    {
        static const char* const kSyllables[] = {"ka", "Zu", "mi", "_ro", "Te", "가", "나", "다", "bo", "Xi"};
        std::string name;
        for (int i = 0; i < 4; ++i)
            name += kSyllables[random() % std::size(kSyllables)];
        return name + std::to_string(random() % 1000);
    }

    void Select(int row)
    {
        auto* view = static_cast<QListView*>(window->Control(Resources::kIdShortcutList));
        view->selectionModel()->setCurrentIndex(view->model()->index(row, 0), QItemSelectionModel::ClearAndSelect);
    }

    void Type(int id, const std::string& text) { window->SetItemText(id, text); }
};

// A function-local static, so the window is not built before main has made the QApplication.
Fixture& Shared()
{
    static Fixture fixture;
    return fixture;
}

// Each command is followed, untimed, by the one that undoes it, so the list stays at 10,000 entries.
void BM_Add(benchmark::State& state)
{
    Fixture& f = Shared();
    for (auto _ : state) {
        f.Type(Resources::kIdName, f.RandomName());
        f.Type(Resources::kIdPath, "/opt/new/tool");
        f.dialog.OnAdd();
        // Inside the timed part, so the cost includes the events the command leaves pending.
        QApplication::processEvents();
        state.PauseTiming();
        f.dialog.Entries().pop_back();
        f.dialog.RefreshList();
        state.ResumeTiming();
    }
}

void BM_Modify(benchmark::State& state)
{
    Fixture& f = Shared();
    for (auto _ : state) {
        state.PauseTiming();
        f.Select(static_cast<int>(f.random() % kEntries));
        f.Type(Resources::kIdName, f.RandomName());
        state.ResumeTiming();
        f.dialog.OnModify();
        QApplication::processEvents();
    }
}

void BM_Remove(benchmark::State& state)
{
    Fixture& f = Shared();
    for (auto _ : state) {
        state.PauseTiming();
        // Any row below kEntries exists, because each pass ends by refilling the list.
        f.Select(static_cast<int>(f.random() % kEntries));
        state.ResumeTiming();
        f.dialog.OnRemove();
        QApplication::processEvents();
        state.PauseTiming();
        const std::string name = f.RandomName();
        f.dialog.Entries().emplace_back(name, "", "/usr/bin/" + name, "");
        f.dialog.RefreshList();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_Add)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_Modify)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_Remove)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

int main(int argc, char** argv)
{
    // Must precede the QApplication, which picks its platform when constructed; a non-empty value
    // already set is kept.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
