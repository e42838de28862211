// How long the Summary takes over a big result list of 1.5 million rows (375,000 blocks of
// three lines, a third of them repeats, over every state): counting them all from the kept
// rows, and opening the dialog on them offscreen, painted, the first time (the list counts
// every block) and again (nothing new to count). The goal is 100 ms for the opening.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QListView>
#include <memory>
#include <string>

#include "ResultListModel.h"
#include "RowScanner.h"
#include "RowsSummary.h"
#include "StateCodes.h"
#include "SummaryCommand.h"

namespace tallistro {
namespace {

constexpr std::size_t kBlocksPerFile = 1000;

// Rows as a run makes them: each file's text (lines ending in CR LF, as the readers give
// them) scanned with two lines above, so every block has
// its place and document, four rows a block with its empty row.
std::vector<SharedRowBatch> MakeBatches(std::size_t rows) {
    std::vector<SharedRowBatch> batches;
    const std::size_t blocks = rows / 4;
    for (std::size_t first = 0; first < blocks; first += kBlocksPerFile) {
        std::string text;
        for (std::size_t block = first; block < std::min(blocks, first + kBlocksPerFile); ++block) {
            // Every third block repeats one seen before.
            const std::size_t n = block % 3 == 2 ? block / 2 : block;
            const std::string_view code = StateCodes[n % StateCodes.size()];
            text += "Person " + std::to_string(n) + "\r\n" + std::to_string(n % 9999) +
                    " Main Street\r\nSpringfield" + std::string(code) + "0" +
                    std::to_string(1000 + n % 8999) + "\r\n\r\n";
        }
        RowArena arena;
        arena.BeginDocument("/data/file" + std::to_string(first / kBlocksPerFile) + ".txt");
        ScanRows(text, BlockWindow{2, 0}, arena);
        batches.push_back(std::make_shared<const RowArena>(std::move(arena)));
    }
    return batches;
}

ResultRows MakeRows(std::size_t count) {
    ResultRows rows;
    for (SharedRowBatch& batch : MakeBatches(count)) {
        rows.Append(std::move(batch));
    }
    return rows;
}

void BM_SummaryOfRows(benchmark::State& state) {
    const ResultRows rows = MakeRows(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(SummaryOfRows(rows, {}));
    }
    state.SetLabel(std::to_string(rows.size()) + " rows");
}
BENCHMARK(BM_SummaryOfRows)->Arg(1500000)->Unit(benchmark::kMillisecond);

// Unused platform services: the opening touches none of them.
struct NoServices final : Clipboard, FileDialogs, MessageBoxes {
    bool Clear() override { return true; }
    bool SetText(const QString&) override { return true; }
    QStringList OpenFiles(const QString&, const QString&) override { return {}; }
    QString SaveFile(const QString&, const QString&) override { return {}; }
    QString ChooseFolder(const QString&, const QString&) override { return {}; }
    void SetApplicationTitle(const QString&) override {}
    void Inform(const QString&) override {}
    bool Ask(const QString&) override { return false; }
    void ReportError(const QString&) override {}
};

void BM_SummaryDialogOpen(benchmark::State& state) {
    ResultListModel results;
    results.AppendRows(MakeBatches(static_cast<std::size_t>(state.range(0))));
    QListView list;
    list.setModel(&results);
    QWidget window;
    NoServices services;
    SummaryCommand summary(
        {results, list, [] { return FileCounts{}; }, {services, services, services}}, &window);
    const bool first = state.range(1) != 0;
    for (auto _ : state) {
        if (first) {
            state.PauseTiming();
            results.ReplaceRows(results.Snapshot());  // forgets the count: the next counts all
            state.ResumeTiming();
        }
        summary.Show();
        summary.Dialog()->repaint();
        state.PauseTiming();
        summary.Dialog()->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the closed dialog goes
        state.ResumeTiming();
    }
    state.SetLabel(std::to_string(results.Count()) + " rows");
}
BENCHMARK(BM_SummaryDialogOpen)
    ->ArgNames({"rows", "first"})
    ->Args({1500000, 1})
    ->Args({1500000, 0})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tallistro

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
