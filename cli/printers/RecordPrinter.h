#pragma once
// Prints each block as a record as soon as the scan completes it: csv or jsonl, or the text
// format's rows when --strict filters the blocks. --strict leaves out the blocks whose ZIP
// does not match their code, here and in the kept-rows outputs.

#include "ExtractionMode.h"
#include "RecordOutput.h"
#include "StreamingPrinter.h"

namespace tallistro {

class RecordPrinter final : public StreamingPrinter {
public:
    RecordPrinter(BlockWindow window, const RecordSettings& settings, PrintOutput* output)
        : StreamingPrinter(output), m_window(window), m_settings(settings) {}

    bool Start() override;
    void EndFile(RowArena&& rows, ResultRows& kept) override;

private:
    // Four times the document's text, and at least kMinimumGatheredBytes.
    std::size_t GatherLimit(std::size_t textBytes) const override;
    std::uint64_t Scan(const std::string& name, std::string_view text, PrintBuffer& buffer,
                       const CountTarget& count) const override;

    BlockWindow m_window;
    RecordSettings m_settings;
};

}  // namespace tallistro
