/*
 * Prints --unique through UniqueRecordOutput. Prepare, on a worker, collects a document's passing
 * blocks through PreparingSink up to kRecordBytesPerTextByte bytes per text byte, then marks those
 * already delivered and completes them. If the scan or the completed blocks outgrow that limit,
 * the document goes to delivery instead. Deliver adds prepared blocks in one call, or rescans such
 * a document through UniqueDeliverySink one block at a time. EndFile pairs kept rows with the
 * first-copy flags noted during delivery, and KeptCopies narrows the copies to the kept first
 * copies.
 */
#include "UniqueRecordPrinter.h"

#include <algorithm>
#include <memory>

#include "BlockRecordSink.h"
#include "FileKind.h"
#include "PrintBuffer.h"
#include "RowScanner.h"

namespace tallistro {

namespace {

// At delivery, for a document whose blocks outgrew a worker: prepares each passing block and
// adds it to the ordered part at once, into a buffer that writes as it grows.
class UniqueDeliverySink final : public BlockRecordSink {
public:
    UniqueDeliverySink(const RecordSettings& settings, UniqueRecordOutput& unique,
                       PrintBuffer& buffer, std::vector<bool>* firstCopies,
                       const CountTarget& count)
        : m_settings(settings),
          m_unique(unique),
          m_buffer(buffer),
          m_firstCopies(firstCopies),
          m_count(count) {}

protected:
    void Block(const BlockRecordView& record) override {
        StateLineFields fields;
        // A stopped buffer skips the rest; a block that PassingFields rejects is neither counted
        // nor added.
        if (m_buffer.Stopped() || !PassingFields(m_settings, record, fields)) {
            return;
        }
        // UniqueBlockId fills m_key; the low half of the id is the hash that the look-ups in
        // m_seen use.
        const BlockId id = UniqueBlockId(record.lines, m_key);
        m_count.Add(CountedBlockOf(id, fields));
        m_formatted.clear();
        AppendBlock(m_settings, record, fields, false, m_formatted);
        PreparedBlock block;
        block.file = record.file;
        block.key = m_key;
        block.hash = id.low;
        block.formatted = m_formatted;
        block.line = record.line;
        block.number = record.block;
        block.stateIndex = record.stateIndex;
        m_unique.Add(block, m_buffer.bytes(), m_firstCopies);
        m_buffer.Grew();
    }

private:
    const RecordSettings& m_settings;
    UniqueRecordOutput& m_unique;
    PrintBuffer& m_buffer;
    std::vector<bool>* m_firstCopies;
    const CountTarget& m_count;
    std::string m_key;        // reused from block to block
    std::string m_formatted;  // reused from block to block
};

}  // namespace

bool UniqueRecordPrinter::Start() {
    return m_output == nullptr || m_output->Write(RecordHeader(m_settings));
}

PreparedDocument UniqueRecordPrinter::Prepare(const std::string& name, std::string& text) const {
    const std::size_t limit =
        std::max(kRecordBytesPerTextByte * text.size(), kMinimumGatheredBytes);
    PreparedDocument document;
    PreparedBlocks& blocks = document.blocks.emplace(name);
    const CountTarget count = WorkerCount(document.tally, m_settings.strict);
    PreparingSink sink(m_settings, blocks, limit, count);
    ScanRows(text, m_window, sink, RuleForDocument(m_settings.rule, name), sink.StopFlag());
    // The sink stopped at the limit, so the partial blocks are dropped and Deliver scans the text
    // again.
    if (sink.Overflowed()) {
        return PreparedDocument::ForDelivery(name, text);
    }
    // Keys are looked up before Complete, which formats only the blocks with no delivered copy;
    // the formatted blocks may still pass the limit.
    m_unique.FindDelivered(blocks);
    blocks.Complete(m_settings);
    if (blocks.Bytes() > limit) {
        return PreparedDocument::ForDelivery(name, text);
    }
    return document;
}

bool UniqueRecordPrinter::Deliver(PreparedDocument& document) {
    // The flags are gathered only when EndFile needs them for the kept-rows outputs.
    std::vector<bool>* const firstCopies = m_keepsRows ? &m_firstCopies : nullptr;
    CountDelivered(document);
    return WriteOutput(m_output, [&](PrintBuffer& buffer) {
        if (document.onDelivery) {
            const CountTarget count = DeliveryCount(m_settings.strict);
            UniqueDeliverySink sink(m_settings, m_unique, buffer, firstCopies, count);
            sink.BeginDocument(document.name);
            ScanRows(document.text, m_window, sink, RuleForDocument(m_settings.rule, document.name),
                     buffer.StopFlag());
        } else if (document.blocks) {
            m_unique.Add(*document.blocks, buffer.bytes(), firstCopies);
            buffer.Grew();
        }
    });
}

void UniqueRecordPrinter::EndFile(RowArena&& rows, ResultRows& kept) {
    // next walks m_firstCopies in step with the passing kept blocks, both in the file's order.
    std::size_t next = 0;
    if (!rows.empty()) {
        AppendKeptBlocks(std::move(rows), kept, [&](const BlockRecordView& record) {
            if (!PassesStrict(m_settings, record)) {
                return false;  // never delivered
            }
            if (next < m_firstCopies.size() && m_firstCopies[next++]) {
                m_keptFirstCopies.push_back(m_nextFirstCopy++);
                return true;
            }
            return false;
        });
    }
    // Flags with no kept row still advance the numbering, so later files' first copies keep their
    // delivery numbers.
    for (; next < m_firstCopies.size(); ++next) {
        m_nextFirstCopy += m_firstCopies[next] ? 1u : 0u;  // delivered, but not kept
    }
    m_firstCopies.clear();
}

SharedRecordCopies UniqueRecordPrinter::KeptCopies() {
    SharedRecordCopies copies = m_unique.Copies();
    // Example: with 5 first copies and only 0, 2 and 4 kept, the sizes differ, and Select builds
    // the copies of those three.
    if (m_keptFirstCopies.size() == m_nextFirstCopy) {
        return copies;  // every first copy is kept, under its own number
    }
    return std::make_shared<const RecordCopies>(copies->Select(m_keptFirstCopies));
}

bool UniqueRecordPrinter::Finish() {
    return m_output == nullptr ||
           WriteOutput(m_output, [&](PrintBuffer& buffer) { m_unique.Finish(buffer); });
}

}  // namespace tallistro
