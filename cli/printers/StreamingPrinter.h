#pragma once
// A printer whose output is what the scan of each document makes as it goes, with nothing
// carried from one document to the next: the rows (RowPrinter) and the records of csv, jsonl
// and --strict (RecordPrinter). A worker gathers a document's output up to the printer's
// limit; past it the document is kept instead and scanned again on delivery, straight to the
// output. Its subclasses say only how a document is scanned and what it may gather.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "PrintBuffer.h"
#include "PrintOutput.h"
#include "Printer.h"

namespace tallistro {

class StreamingPrinter : public Printer {
public:
    PreparedDocument Prepare(const std::string& name, std::string& text) const final;
    bool Deliver(PreparedDocument& document) final;
    bool Print(const std::string& name, std::string& text) final;
    std::uint64_t BlocksFound() const final {
        return m_blocksFound.load(std::memory_order_relaxed);
    }
    const std::atomic<std::uint64_t>* SharedBlocksFound() const final { return &m_blocksFound; }

protected:
    // output: where the bytes are printed, or null when the rows go only to the kept-rows
    // outputs.
    explicit StreamingPrinter(PrintOutput* output) : m_output(output) {}

    // What a worker may gather of a document of textBytes before it is written on delivery.
    virtual std::size_t GatherLimit(std::size_t textBytes) const = 0;
    // The named document's output, into the buffer; its printed blocks counted into count.
    // Returns the blocks found.
    virtual std::uint64_t Scan(const std::string& name, std::string_view text, PrintBuffer& buffer,
                               const CountTarget& count) const = 0;

    PrintOutput* const m_output;

private:
    // Blocks of the documents scanned to the end (a document handed on for delivery counts
    // when it is scanned again); workers add, the delivering thread and the progress line's
    // ticker read.
    mutable std::atomic<std::uint64_t> m_blocksFound{0};
};

}  // namespace tallistro
