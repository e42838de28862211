/*
 * Builds the record work that the record benchmark times, once for each build. Each function walks
 * blocks that were already scanned, or scans a whole text, and returns a sum of what it made.
 * ForEachRecord rebuilds a block record from the flat lines and ends in ScannedBlocks, and Fields,
 * UniqueKeys and Format run over those records. WholePass instead scans the text through
 * RecordPassSink, which parses, keys and formats each block as the scan completes it. Work hands
 * out one constant table of these functions.
 */
#include "RecordWork.h"

#include "BlockRecordSink.h"
#include "RecordFormats.h"
#include "RowScanner.h"
#include "StateLineFields.h"
#include "UniqueBlocks.h"

namespace tallistro::bench {

namespace {

using tallistro_bench::PassFormat;
using tallistro_bench::ScannedBlocks;

// Calls visit(record) for each block, the record's line vector reused.
template <typename Visit>
void ForEachRecord(const ScannedBlocks& blocks, Visit&& visit) {
    BlockRecordView record;
    record.file = "corpus.txt";
    std::size_t begin = 0;
    for (std::size_t b = 0; b < blocks.ends.size(); ++b) {
        record.lines.assign(blocks.lines.begin() + static_cast<std::ptrdiff_t>(begin),
                            blocks.lines.begin() + static_cast<std::ptrdiff_t>(blocks.ends[b]));
        record.stateIndex = blocks.stateIndex[b];
        record.line = blocks.lineNumbers[b];
        // Blocks are numbered from 1 here, while b counts from 0.
        record.block = b + 1;
        visit(record);
        begin = blocks.ends[b];
    }
}

std::size_t Fields(const ScannedBlocks& blocks) {
    std::size_t sum = 0;
    ForEachRecord(blocks, [&](const BlockRecordView& record) {
        // stateIndex counts within this block's lines, so it must be below the block's line count.
        const StateLineFields fields = ParseStateLine(record.lines[record.stateIndex]);
        sum += fields.city.size() + fields.zip.size() + fields.flags;
    });
    return sum;
}

std::size_t UniqueKeys(const ScannedBlocks& blocks) {
    std::size_t sum = 0;
    std::string keys;
    ForEachRecord(blocks, [&](const BlockRecordView& record) {
        // Keys pile up in one string, and begin marks where this block's key starts, so only that
        // key is hashed.
        const std::size_t begin = keys.size();
        AppendUniqueBlockKey(keys, record.lines);
        sum += UniqueKeyHash(std::string_view(keys).substr(begin));
        // The key string is cleared only after the hash, and once it passes 1,048,576 bytes.
        if (keys.size() > (1u << 20)) {
            keys.clear();  // as a worker's document: the keys stay in the cache
        }
    });
    return sum;
}

// The append function is a template argument, so the csv and jsonl entries share this loop and
// differ only in the call.
template <void (*Append)(std::string&, const BlockRecordView&, const StateLineFields&,
                         const DuplicatePlaces*)>
std::size_t Format(const ScannedBlocks& blocks) {
    std::size_t sum = 0;
    std::string out;
    ForEachRecord(blocks, [&](const BlockRecordView& record) {
        // No duplicate places are given, so records are formatted as for a block seen once.
        Append(out, record, ParseStateLine(record.lines[record.stateIndex]), nullptr);
        if (out.size() > (1u << 20)) {  // flushed as the command flushes its output
            sum += out.size();
            out.clear();
        }
    });
    // Bytes that were flushed plus the pending tail make the total bytes appended.
    return sum + out.size();
}

// The command's record output of one document: each block's fields and record as the scan
// completes it; under --unique, only the first copy of each block is formatted.
class RecordPassSink final : public BlockRecordSink {
public:
    explicit RecordPassSink(PassFormat format) : m_format(format) {}
    // Call this after ScanRows. It returns every byte formatted, both the flushed chunks and what
    // is still pending.
    std::size_t Finish() { return m_written + m_out.size(); }

protected:
    void Block(const BlockRecordView& record) override {
        // m_key is reused for each block. A block whose key Add does not report as new (first
        // false) returns before it is parsed or formatted.
        if (m_format == PassFormat::UniqueJsonl) {
            m_key.clear();
            AppendUniqueBlockKey(m_key, record.lines);
            if (!m_seen.Add(m_key, UniqueKeyHash(m_key)).first) {
                return;
            }
        }
        const StateLineFields fields = ParseStateLine(record.lines[record.stateIndex]);
        // UniqueJsonl is not Csv, so it falls to the jsonl branch.
        if (m_format == PassFormat::Csv) {
            AppendCsvRecord(m_out, record, fields, nullptr);
        } else {
            AppendJsonlRecord(m_out, record, fields, nullptr);
        }
        if (m_out.size() > (1u << 20)) {
            m_written += m_out.size();
            m_out.clear();
        }
    }

private:
    PassFormat m_format;
    std::string m_out;
    std::size_t m_written = 0;
    std::string m_key;
    UniqueBlocks m_seen;
};

std::size_t WholePass(std::string_view text, PassFormat format) {
    RecordPassSink sink(format);
    // The document must begin before the scan. Window {3, 1} is the one the header gives for mode
    // 8.
    sink.BeginDocument("corpus.txt");
    ScanRows(text, {3, 1}, sink);
    return sink.Finish();
}

}  // namespace

const tallistro_bench::RecordWork& Work() {
    // The csv and jsonl entries are the two instances of Format.
    static constexpr tallistro_bench::RecordWork kWork{Fields, UniqueKeys, Format<AppendCsvRecord>,
                                                       Format<AppendJsonlRecord>, WholePass};
    return kWork;
}

}  // namespace tallistro::bench
