#pragma once
// Prints rows, each followed by LF, with an empty row after each block: the text format
// without --strict or --unique, what the result list gets.

#include "ExtractionMode.h"
#include "StateLineRule.h"
#include "StreamingPrinter.h"

namespace tallistro {

class RowPrinter final : public StreamingPrinter {
public:
    RowPrinter(BlockWindow window, StateLineRule rule, PrintOutput* output)
        : StreamingPrinter(output), m_window(window), m_rule(rule) {}

private:
    // As much as the document's text, and at least kMinimumGatheredBytes.
    std::size_t GatherLimit(std::size_t textBytes) const override;
    std::uint64_t Scan(const std::string& name, std::string_view text, PrintBuffer& buffer,
                       const CountTarget& count) const override;

    BlockWindow m_window;
    StateLineRule m_rule;
};

}  // namespace tallistro
