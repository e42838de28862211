/*
 * Streams records straight from a scan: Scan sets up a RecordBytes sink with the document's rule,
 * ScanRows hands it each completed block, and the sink filters, formats and appends into a
 * PrintBuffer that either gathers for a worker or writes on delivery. The buffer's stop flag ends
 * the scan once its bytes are not wanted. GatherLimit sizes a worker's buffer, and EndFile drops
 * from the kept rows the blocks --strict leaves out.
 */
#include "RecordPrinter.h"

#include <algorithm>

#include "BlockRecordSink.h"
#include "FileKind.h"
#include "PrintBuffer.h"
#include "RowScanner.h"

namespace tallistro {

namespace {

// Formats each passing block, as it completes, into a buffer, and counts it.
class RecordBytes final : public BlockRecordSink {
public:
    RecordBytes(const RecordSettings& settings, StateLineRule rule, PrintBuffer& buffer,
                const CountTarget& count)
        : m_settings(settings), m_rule(rule), m_buffer(buffer), m_count(count) {}

    std::uint64_t blocks() const { return m_blocks; }

protected:
    void Block(const BlockRecordView& record) override {
        // Every block found is counted, even ones stopped or filtered out, so blocks() is not the
        // number printed.
        ++m_blocks;
        StateLineFields fields;
        // Once the buffer has stopped, a block is neither parsed nor formatted.
        if (m_buffer.Stopped() || !PassingFields(m_settings, record, fields)) {
            return;
        }
        AppendBlock(m_settings, record, fields, true, m_buffer.bytes());
        m_buffer.Grew();
        // The parsed fields are passed on so counting need not read them again; CountTarget
        // applies its own strict check too.
        m_count.Add(record, m_rule, &fields);
    }

private:
    const RecordSettings& m_settings;
    StateLineRule m_rule;  // the document's
    PrintBuffer& m_buffer;
    const CountTarget& m_count;  // the fields passed the filter already
    std::uint64_t m_blocks = 0;
};

}  // namespace

bool RecordPrinter::Start() {
    // With no output the header is skipped and Start succeeds.
    return m_output == nullptr || m_output->Write(RecordHeader(m_settings));
}

std::uint64_t RecordPrinter::Scan(const std::string& name, std::string_view text,
                                  PrintBuffer& buffer, const CountTarget& count) const {
    const StateLineRule rule = RuleForDocument(m_settings.rule, name);
    RecordBytes records(m_settings, rule, buffer, count);
    records.BeginDocument(name);
    ScanRows(text, m_window, records, rule, buffer.StopFlag());
    return records.blocks();
}

std::size_t RecordPrinter::GatherLimit(std::size_t textBytes) const {
    // Example: 100000 bytes of text give 400000, below 1048576, so the limit is 1048576; 1000000
    // bytes give 4000000.
    return std::max(kRecordBytesPerTextByte * textBytes, kMinimumGatheredBytes);
}

void RecordPrinter::EndFile(RowArena&& rows, ResultRows& kept) {
    // Without strict every block was printed, so the file's rows are kept whole.
    if (!m_settings.strict) {
        kept.Append(std::move(rows));
        return;
    }
    AppendKeptBlocks(std::move(rows), kept, [this](const BlockRecordView& record) {
        return PassesStrict(m_settings, record);
    });
}

}  // namespace tallistro
