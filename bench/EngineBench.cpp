// In-memory throughput of the engine's stages. Bytes per second are reported per run.

#include <benchmark/benchmark.h>

#include "BlockLists.h"
#include "CorpusText.h"
#include "HtmlText.h"
#include "RowArena.h"
#include "RowScanner.h"
#include "StateCodeScan.h"
#include "TextDecoder.h"

namespace tallistro {
namespace {

// Built once on first use (64 MiB, default seed) and shared, so every benchmark reads the same
// deterministic text and generation stays outside the timed loops.
const std::string& Corpus() {
    static const std::string text = bench::MakeCorpusText(64u << 20);
    return text;
}

// Keeps only a count of rows and bytes, so BM_ScanRows measures scanning without the cost of
// storing rows.
class CountingSink final : public RowSink {
public:
    void AppendRow(std::string_view row) override {
        ++rows;
        bytes += row.size();
    }
    std::size_t rows = 0;
    std::size_t bytes = 0;
};

void BM_ScanRows(benchmark::State& state) {
    const std::string& text = Corpus();
    for (auto _ : state) {
        CountingSink sink;
        ScanRows(text, {3, 1}, sink);
        // Using the count keeps the optimiser from dropping the scan.
        benchmark::DoNotOptimize(sink.rows);
    }
    // Reports input bytes times iterations, so the rate shown is corpus bytes per second.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ScanRows)->Unit(benchmark::kMillisecond);

// The path a run's worker takes: rows and block places into an arena kept from file to file.
void BM_ScanRowsWithPlaces(benchmark::State& state) {
    const std::string& text = Corpus();
    RowArena rows;
    for (auto _ : state) {
        // Clearing at the top of each pass reuses the arena's capacity, so later passes measure
        // scanning rather than growing the arena.
        rows.ClearKeepingCapacity();
        rows.BeginDocument("corpus.txt");
        ScanRows(text, {3, 1}, rows);
        benchmark::DoNotOptimize(rows.sources().BlockCount());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ScanRowsWithPlaces)->Unit(benchmark::kMillisecond);

void BM_ExtractAroundBlockList(benchmark::State& state) {
    const std::string& text = Corpus();
    for (auto _ : state) {
        // Runs over the same corpus and options as the scans above, so the rates can be compared
        // directly.
        test::BlockList blocks = test::ExtractAround(text, {3, 1});
        benchmark::DoNotOptimize(blocks.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ExtractAroundBlockList)->Unit(benchmark::kMillisecond);

// Find returns the next hit or end; restarting one byte past each hit counts every match once. The
// two instantiations below run the vector and scalar finders over identical input.
template <const char* (*Find)(const char*, const char*) noexcept>
void BM_FindAllCodes(benchmark::State& state) {
    const std::string& text = Corpus();
    for (auto _ : state) {
        std::size_t hits = 0;
        const char* end = text.data() + text.size();
        for (const char* p = Find(text.data(), end); p != end; p = Find(p + 1, end)) {
            ++hits;
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_FindAllCodes<FindStateCode>)
    ->Name("BM_FindAllCodes/vector")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindAllCodes<FindStateCodeScalar>)
    ->Name("BM_FindAllCodes/scalar")
    ->Unit(benchmark::kMillisecond);

void BM_DecodeText(benchmark::State& state) {
    const std::string& text = Corpus();
    for (auto _ : state) {
        std::string decoded = DecodeText(text);
        benchmark::DoNotOptimize(decoded.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_DecodeText)->Unit(benchmark::kMillisecond);

void BM_HtmlToText(benchmark::State& state) {
    // The page is built outside the timed loop by repeating one listing until it reaches at least
    // range(0) bytes.
    const auto pageBytes = static_cast<std::size_t>(state.range(0));
    std::string page = "<html><head><title>Directory</title><style>td{}</style></head><body>";
    while (page.size() < pageBytes) {
        page +=
            "<div class=\"entry\"><p>Person Name<br>12 Main Street<br>Springfield <b>MA</b> "
            "01101</p>"
            "<table><tr><td>Phone</td><td>555-0100</td></tr></table>"
            "<ul><li>Some text of the listing &amp; notes</li></ul></div>\n";
    }
    page += "</body></html>";
    for (auto _ : state) {
        std::string text = HtmlToText(page);
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(page.size()));
}
// A typical scraped page, and a large one.
BENCHMARK(BM_HtmlToText)->Arg(256 << 10)->Arg(4 << 20)->Unit(benchmark::kMillisecond);

// A page of nested <div>s, each with a line of text: the parser's depth cap keeps this
// linear (uncapped, 100,000 levels took tens of seconds).
void BM_HtmlToTextDeepNesting(benchmark::State& state) {
    std::string page;
    // Only opening tags, range(0) of them, so the nesting depth equals the argument.
    for (std::int64_t i = 0; i < state.range(0); ++i) {
        page += "<div>L" + std::to_string(i);
    }
    for (auto _ : state) {
        std::string text = HtmlToText(page);
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(page.size()));
}
BENCHMARK(BM_HtmlToTextDeepNesting)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tallistro

// Supplies main, which runs every benchmark registered above.
BENCHMARK_MAIN();
