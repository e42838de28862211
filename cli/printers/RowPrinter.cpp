/*
 * Gives RowPrinter its two StreamingPrinter hooks. Scan wraps the buffer in a RowBytes sink and
 * runs ScanCounting over the text, using the document's state-line rule and the buffer's stop
 * flag. It returns how many blocks the sink saw begin.
 */
#include "RowPrinter.h"

#include <algorithm>

#include "FileKind.h"
#include "PrintBuffer.h"
#include "RowScanner.h"

namespace tallistro {

namespace {

// Rows each followed by LF, into a buffer.
class RowBytes final : public RowSink {
public:
    explicit RowBytes(PrintBuffer& buffer) : m_buffer(buffer) {}
    void AppendRow(std::string_view row) override {
        // Once the buffer has stopped, rows are dropped, but BeginBlock still counts blocks.
        if (m_buffer.Stopped()) {
            return;
        }
        m_buffer.bytes().append(row).push_back('\n');
        m_buffer.Grew();
    }
    void BeginBlock(std::string_view, std::size_t, std::size_t) override { ++m_blocks; }
    std::uint64_t blocks() const { return m_blocks; }

private:
    PrintBuffer& m_buffer;
    std::uint64_t m_blocks = 0;
};

}  // namespace

std::size_t RowPrinter::GatherLimit(std::size_t textBytes) const {
    return std::max(textBytes, kMinimumGatheredBytes);
}

std::uint64_t RowPrinter::Scan(const std::string& name, std::string_view text, PrintBuffer& buffer,
                               const CountTarget& count) const {
    RowBytes rows(buffer);
    ScanCounting(text, m_window, rows, RuleForDocument(m_rule, name), buffer.StopFlag(), count);
    return rows.blocks();
}

}  // namespace tallistro
