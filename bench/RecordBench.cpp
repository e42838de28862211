// The record work of the command (fields, --unique keys, csv and jsonl records, and the whole
// pass from a text to records) as the program builds it, and with each of its SSE2 tunings
// switched off, in one run: BM_Record/WORK/tuned against BM_Record/WORK/no_..._sse2 is that
// tuning's gain. Two texts: the engine benchmark's corpus (a block among 20 lines of prose)
// and a directory-like one (a block among 2 lines). Compare the least times of many
// repetitions (--benchmark_repetitions=20 --benchmark_enable_random_interleaving=true): on a
// shared machine the mean mostly measures the neighbours.
//
// What it showed when the record code had three tunings: the key's halves the key work, 12 to
// 17 % of a --unique pass; JSON's makes formatting 28 % faster, 5 % of a jsonl pass over the
// corpus and 14 % over the directory-like text; a vectorised search for the state line's
// codes was slower than the byte loop on lines this short, so it went.

#include <benchmark/benchmark.h>

#include <map>
#include <string>

#include "CorpusText.h"
#include "RecordWork.h"
#include "RowArena.h"
#include "RowScanner.h"

// The builds of RecordWork.cpp with one tuning off (bench/CMakeLists.txt).
namespace tallistro_no_key_sse2::bench {
const tallistro_bench::RecordWork& Work();
}
namespace tallistro_no_json_sse2::bench {
const tallistro_bench::RecordWork& Work();
}

namespace tallistro {
namespace {

using tallistro_bench::PassFormat;
using tallistro_bench::RecordWork;
using tallistro_bench::ScannedBlocks;

// A text, and its blocks as the scanner gives them (views into its rows).
struct Text {
    std::string text;
    RowArena rows;
    ScannedBlocks blocks;
};

const Text& TextOf(unsigned blockOneIn) {
    static std::map<unsigned, Text> made;
    Text& text = made[blockOneIn];
    if (!text.text.empty()) {
        return text;
    }
    text.text = bench::MakeCorpusText(16u << 20, 42, blockOneIn);
    text.rows.BeginDocument("corpus.txt");
    ScanRows(text.text, {3, 1}, text.rows);
    for (std::size_t b = 0; b < text.rows.sources().BlockCount(); ++b) {
        const BlockRecordView record = text.rows.Record(b);
        text.blocks.lines.insert(text.blocks.lines.end(), record.lines.begin(), record.lines.end());
        text.blocks.ends.push_back(text.blocks.lines.size());
        text.blocks.stateIndex.push_back(record.stateIndex);
        text.blocks.lineNumbers.push_back(record.line);
    }
    return text;
}

struct Build {
    const char* name;
    const RecordWork& work;
};

struct Corpus {
    const char* name;
    unsigned blockOneIn;
};

// What is measured: work on the scanned blocks, or the whole pass from the text.
struct Measured {
    const char* name;
    std::size_t (*RecordWork::*blockWork)(const ScannedBlocks&);
    PassFormat passFormat;
};

const Measured kMeasured[] = {
    {"fields", &RecordWork::fields, PassFormat::Csv},
    {"unique_keys", &RecordWork::uniqueKeys, PassFormat::Csv},
    {"csv", &RecordWork::csv, PassFormat::Csv},
    {"jsonl", &RecordWork::jsonl, PassFormat::Csv},
    {"pass_csv", nullptr, PassFormat::Csv},
    {"pass_jsonl", nullptr, PassFormat::Jsonl},
    {"pass_unique_jsonl", nullptr, PassFormat::UniqueJsonl},
};

void Register(const Measured& measured, const Corpus& corpus, const Build& build) {
    const std::string name =
        std::string("BM_Record/") + measured.name + "/" + corpus.name + "/" + build.name;
    const unsigned oneIn = corpus.blockOneIn;
    const RecordWork* work = &build.work;
    benchmark::RegisterBenchmark(name.c_str(), [measured, oneIn, work](benchmark::State& state) {
        const Text& text = TextOf(oneIn);
        for (auto _ : state) {
            benchmark::DoNotOptimize(measured.blockWork != nullptr
                                         ? (work->*measured.blockWork)(text.blocks)
                                         : work->wholePass(text.text, measured.passFormat));
        }
        state.SetItemsProcessed(state.iterations() *
                                static_cast<std::int64_t>(text.blocks.ends.size()));
    })->Unit(benchmark::kMillisecond);
}

}  // namespace
}  // namespace tallistro

int main(int argc, char** argv) {
    using tallistro::Build;
    using tallistro::Corpus;
    const Build builds[] = {
        {"tuned", tallistro::bench::Work()},
        {"no_key_sse2", tallistro_no_key_sse2::bench::Work()},
        {"no_json_sse2", tallistro_no_json_sse2::bench::Work()},
    };
    // A work's builds side by side, so their figures are measured close in time.
    for (const Corpus& corpus : {Corpus{"corpus", 20}, Corpus{"directory", 2}}) {
        for (const tallistro::Measured& measured : tallistro::kMeasured) {
            for (const Build& build : builds) {
                tallistro::Register(measured, corpus, build);
            }
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
