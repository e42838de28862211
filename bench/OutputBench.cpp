// Throughput of the outputs on generated result rows: the aligned text file, the clipboard
// text and the workbook (constant memory). Compare the text file's rate with `cp` of the same
// size through bench/compare-save-with-cp.sh.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <string>

#include "AlignedTextExport.h"
#include "ClipboardText.h"
#include "ResultRows.h"
#include "RowsListSource.h"
#include "WorkbookExport.h"

namespace tallistro {
namespace {

// Rows repeat in fours: a name, a street, a city line with state and ZIP, and a blank, so each
// address block takes four rows. They are batched into arenas of 65,536 rows; 4,000,000 rows give
// 61 full batches and a last one of 2,304.
ResultRows MakeRows(std::size_t count) {
    ResultRows rows;
    RowArena batch;
    for (std::size_t i = 0; i < count; ++i) {
        switch (i % 4) {
            case 0:
                batch.AppendRow("Person Name " + std::to_string(i));
                break;
            case 1:
                batch.AppendRow(std::to_string(i % 9999) + " Main Street");
                break;
            case 2:
                batch.AppendRow("Springfield MA 0" + std::to_string(1000 + i % 8999));
                break;
            default:
                batch.AppendRow("");
                break;
        }
        if (batch.size() == 65536) {
            rows.Append(std::move(batch));
            // Assigning a fresh arena puts the moved-from variable back into a known empty state
            // before reuse.
            batch = RowArena();
        }
    }
    // The last, partial batch is appended too, even when it is empty.
    rows.Append(std::move(batch));
    return rows;
}

std::string TempPath(const char* name) {
    // TMPDIR when set, otherwise /tmp; the process id keeps concurrent runs from writing the same
    // file.
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir ? dir : "/tmp") + "/tallistro-bench-" + std::to_string(::getpid()) +
           name;
}

void BM_SaveAlignedText(benchmark::State& state) {
    const ResultRows rows = MakeRows(static_cast<std::size_t>(state.range(0)));
    const RowsListSource list(rows, "Results");
    const std::string path = TempPath(".txt");
    for (auto _ : state) {
        std::string error;
        // The same path is overwritten on each pass; a failed save marks the run as skipped with
        // its message instead of reporting a time.
        if (!SaveAlignedText(list, path, nullptr, error)) {
            state.SkipWithError(error.c_str());
        }
    }
    // The row count is reported next to the time, so rows per second can be read off.
    state.counters["rows"] = static_cast<double>(rows.size());
    ::unlink(path.c_str());
}
BENCHMARK(BM_SaveAlignedText)->Arg(4000000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ClipboardText(benchmark::State& state) {
    const ResultRows rows = MakeRows(static_cast<std::size_t>(state.range(0)));
    const RowsListSource list(rows, "Results");
    for (auto _ : state) {
        std::string text = ClipboardText(list);
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_ClipboardText)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_Workbook(benchmark::State& state) {
    const ResultRows rows = MakeRows(static_cast<std::size_t>(state.range(0)));
    const RowsListSource list(rows, "Results");
    const std::string path = TempPath(".xlsx");
    for (auto _ : state) {
        WorkbookReport report;
        std::string error;
        // A million-row workbook, timed over a single iteration; errors are reported as for the
        // text file.
        if (!WriteWorkbook(list, path, nullptr, report, error)) {
            state.SkipWithError(error.c_str());
        }
    }
    ::unlink(path.c_str());
}
BENCHMARK(BM_Workbook)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace tallistro

BENCHMARK_MAIN();
