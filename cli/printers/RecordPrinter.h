#pragma once
// Prints each block as a record as soon as the scan completes it: csv or jsonl, or the text
// format's rows when --strict filters the blocks. --strict leaves out the blocks whose ZIP
// does not match their code, here and in the kept-rows outputs.

#include "ExtractionMode.h"
#include "PrintOutput.h"
#include "Printer.h"
#include "RecordOutput.h"

namespace tallistro {

class RecordPrinter final : public Printer {
public:
    // output: where records are printed, or null when the rows go only to the kept-rows
    // outputs.
    RecordPrinter(BlockWindow window, const RecordSettings& settings, PrintOutput* output)
        : m_window(window), m_settings(settings), m_output(output) {}

    bool Start() override;
    PreparedDocument Prepare(const std::string& name, std::string& text) const override;
    bool Deliver(PreparedDocument& document) override;
    bool Print(const std::string& name, std::string& text) override;
    void EndFile(RowArena&& rows, ResultRows& kept) override;

private:
    // The records of the named document's text, into the buffer.
    void Scan(const std::string& name, std::string_view text, PrintBuffer& buffer) const;

    BlockWindow m_window;
    RecordSettings m_settings;
    PrintOutput* m_output;
};

}  // namespace tallistro
