#include "StreamingPrinter.h"

namespace tallistro {

PreparedDocument StreamingPrinter::Prepare(const std::string& name, std::string& text) const {
    if (m_output == nullptr) {
        return {};
    }
    return GatherOutput(name, text, GatherLimit(text.size()),
                        [&](PrintBuffer& buffer) { Scan(name, text, buffer); });
}

bool StreamingPrinter::Deliver(PreparedDocument& document) {
    if (document.onDelivery) {
        return Print(document.name, document.text);
    }
    return m_output == nullptr || m_output->Write(document.bytes);
}

bool StreamingPrinter::Print(const std::string& name, std::string& text) {
    return m_output == nullptr ||
           WriteOutput(m_output, [&](PrintBuffer& buffer) { Scan(name, text, buffer); });
}

}  // namespace tallistro
