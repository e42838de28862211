#pragma once
// Prints rows, each followed by LF, with an empty row after each block: the text format
// without --strict or --unique, what the result list gets.

#include "ExtractionMode.h"
#include "PrintOutput.h"
#include "Printer.h"
#include "StateCodes.h"

namespace tallistro {

class RowPrinter final : public Printer {
public:
    // output: where rows are printed, or null when they go only to the kept-rows outputs.
    RowPrinter(BlockWindow window, const StateCodeTable& codes, PrintOutput* output)
        : m_window(window), m_codes(codes), m_output(output) {}

    PreparedDocument Prepare(const std::string& name, std::string& text) const override;
    bool Deliver(PreparedDocument& document) override;
    bool Print(const std::string& name, std::string& text) override;

private:
    void Scan(std::string_view text, PrintBuffer& buffer) const;

    BlockWindow m_window;
    const StateCodeTable& m_codes;
    PrintOutput* m_output;
};

}  // namespace tallistro
