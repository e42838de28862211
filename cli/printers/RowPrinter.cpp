#include "RowPrinter.h"

#include <algorithm>

#include "PrintBuffer.h"
#include "RowScanner.h"

namespace tallistro {

namespace {

// Rows each followed by LF, into a buffer.
class RowBytes final : public RowSink {
public:
    explicit RowBytes(PrintBuffer& buffer) : m_buffer(buffer) {}
    void AppendRow(std::string_view row) override {
        if (m_buffer.Stopped()) {
            return;
        }
        m_buffer.bytes().append(row).push_back('\n');
        m_buffer.Grew();
    }

private:
    PrintBuffer& m_buffer;
};

}  // namespace

void RowPrinter::Scan(std::string_view text, PrintBuffer& buffer) const {
    RowBytes rows(buffer);
    ScanRows(text, m_window, rows, m_codes, buffer.StopFlag());
}

PreparedDocument RowPrinter::Prepare(const std::string& name, std::string& text) const {
    if (m_output == nullptr) {
        return {};
    }
    return GatherOutput(name, text, std::max(text.size(), kMinimumGatheredBytes),
                        [&](PrintBuffer& buffer) { Scan(text, buffer); });
}

bool RowPrinter::Deliver(PreparedDocument& document) {
    if (document.onDelivery) {
        return Print(document.name, document.text);
    }
    return m_output == nullptr || m_output->Write(document.bytes);
}

bool RowPrinter::Print(const std::string& /*name*/, std::string& text) {
    return m_output == nullptr ||
           WriteOutput(m_output, [&](PrintBuffer& buffer) { Scan(text, buffer); });
}

}  // namespace tallistro
