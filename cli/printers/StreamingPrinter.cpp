/*
 * Prepare, on a worker, scans a document into a buffer capped at GatherLimit. Deliver then writes
 * the gathered bytes; for a document that GatherOutput marked onDelivery, it calls Print to scan
 * the text again straight into the output.
 */
#include "StreamingPrinter.h"

namespace tallistro {

PreparedDocument StreamingPrinter::Prepare(const std::string& name, std::string& text) const {
    if (m_output == nullptr) {
        return {};
    }
    BlockTally tally;
    const CountTarget count = WorkerCount(tally, false);
    std::uint64_t blocks = 0;
    PreparedDocument document =
        GatherOutput(name, text, GatherLimit(text.size()),
                     [&](PrintBuffer& buffer) { blocks = Scan(name, text, buffer, count); });
    // A document left for delivery keeps no tally or count here, so its rescan in Print does not
    // count its blocks twice.
    if (!document.onDelivery) {
        document.tally = std::move(tally);
        m_blocksFound.fetch_add(blocks, std::memory_order_relaxed);
    }
    return document;
}

bool StreamingPrinter::Deliver(PreparedDocument& document) {
    if (document.onDelivery) {
        return Print(document.name, document.text);
    }
    CountDelivered(document);
    return m_output == nullptr || m_output->Write(document.bytes);
}

bool StreamingPrinter::Print(const std::string& name, std::string& text) {
    return m_output == nullptr || WriteOutput(m_output, [&](PrintBuffer& buffer) {
               m_blocksFound.fetch_add(Scan(name, text, buffer, DeliveryCount(false)),
                                       std::memory_order_relaxed);
           });
}

}  // namespace tallistro
