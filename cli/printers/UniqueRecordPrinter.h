#pragma once
// Prints each distinct block once (--unique): in the text format the first copy's rows at
// once; in csv and jsonl the first copies at the end, each with its count and the places of
// the other copies, known only then (see UniqueRecordOutput).
//
// Workers prepare each document's blocks (PreparedBlocks), look their keys up among the blocks
// delivered so far and format only those without a delivered copy; delivery, in input order,
// keeps the first copy of each. A document whose blocks outgrow a worker is scanned again on
// delivery, each block added as it completes. The kept-rows outputs keep the first copies:
// while files are delivered, which blocks were first copies is noted, in order, for EndFile.

#include <vector>

#include "ExtractionMode.h"
#include "PrintOutput.h"
#include "Printer.h"
#include "RecordOutput.h"
#include "UniqueRecordOutput.h"

namespace tallistro {

class UniqueRecordPrinter final : public Printer {
public:
    // output: where records are printed, or null when the rows go only to the kept-rows
    // outputs; keepsRows: the kept-rows outputs are written.
    UniqueRecordPrinter(BlockWindow window, const RecordSettings& settings, PrintOutput* output,
                        bool keepsRows)
        : m_window(window),
          m_settings(settings),
          m_output(output),
          m_keepsRows(keepsRows),
          m_unique(settings, keepsRows) {}

    bool Start() override;
    PreparedDocument Prepare(const std::string& name, std::string& text) const override;
    bool Deliver(PreparedDocument& document) override;
    void EndFile(RowArena&& rows, ResultRows& kept) override;
    bool Finish() override;
    SharedRecordCopies KeptCopies() override;
    std::uint64_t BlocksFound() const override { return m_unique.added(); }

private:
    BlockWindow m_window;
    RecordSettings m_settings;
    PrintOutput* m_output;
    bool m_keepsRows;
    UniqueRecordOutput m_unique;
    // For each passing block of the file being delivered, in order, whether it was the first
    // copy; only when rows are kept. The delivering thread's.
    std::vector<bool> m_firstCopies;
    // The delivering thread's: the number of the next first copy (first copies are numbered
    // in delivery order), and that of each kept block. A file that fails after some of its
    // documents were printed in their turn has first copies that are not kept.
    std::uint32_t m_nextFirstCopy = 0;
    std::vector<std::uint32_t> m_keptFirstCopies;
};

}  // namespace tallistro
