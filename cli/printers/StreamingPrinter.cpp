#include "StreamingPrinter.h"

namespace tallistro {

PreparedDocument StreamingPrinter::Prepare(const std::string& name, std::string& text) const {
    if (m_output == nullptr) {
        return {};
    }
    BlockTally tally;
    const CountTarget count = WorkerCount(tally, false);
    PreparedDocument document =
        GatherOutput(name, text, GatherLimit(text.size()),
                     [&](PrintBuffer& buffer) { Scan(name, text, buffer, count); });
    if (!document.onDelivery) {
        document.tally = std::move(tally);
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
               Scan(name, text, buffer, DeliveryCount(false));
           });
}

}  // namespace tallistro
