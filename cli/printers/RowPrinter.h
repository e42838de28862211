#pragma once
// Prints rows, each followed by LF, with an empty row after each block: the text format
// without --strict or --unique, what the result list gets.

#include "ExtractionMode.h"
#include "StateCodes.h"
#include "StreamingPrinter.h"

namespace tallistro {

class RowPrinter final : public StreamingPrinter {
public:
    RowPrinter(BlockWindow window, const StateCodeTable& codes, PrintOutput* output)
        : StreamingPrinter(output), m_window(window), m_codes(codes) {}

private:
    // As much as the document's text, and at least kMinimumGatheredBytes.
    std::size_t GatherLimit(std::size_t textBytes) const override;
    void Scan(const std::string& name, std::string_view text, PrintBuffer& buffer) const override;

    BlockWindow m_window;
    const StateCodeTable& m_codes;
};

}  // namespace tallistro
