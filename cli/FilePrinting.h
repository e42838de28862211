#pragma once
// The files of a run, through OrderedWork into the printer: each file is read and its
// documents prepared on a worker (Printer::Prepare), then delivered on the calling thread in
// input order (Printer::Deliver), with the reading's notes and errors said in the same order.
// A file read in its turn on the delivering thread prints each document as soon as it is read
// (Printer::Print), so an archive's rows stream out rather than wait in memory. With
// kept-rows outputs, each file's rows come from the window's path (ExtractDocumentRows) and
// the printer chooses which of them are kept (Printer::EndFile).
//
// A failed output stops the run. The printer's false says so and sets m_outputFailed, the
// flag every reading's LoadControl is cancelled by: the reading in hand stops at its next
// step (an archive's next entry, a converting child), and no further file is delivered.
//
// Threads: Read runs on any thread and touches only its own file, the printer's Prepare,
// m_outputFailed and m_textRead (atomics); a reading in its turn runs on the delivering thread and
// also prints. Everything else (m_saidOnce, m_allRead, m_kept, the printer's delivering half)
// belongs to the delivering thread.

#include <atomic>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "CommandInputs.h"
#include "CommandProgress.h"
#include "ExtractPlan.h"
#include "Printer.h"
#include "ResultRows.h"
#include "SummaryCounter.h"

namespace tallistro {

class FilePrinting {
public:
    // counter: --stats, where every file and the blocks of the kept rows are counted when
    // nothing is printed (the printer counts those it prints); null counts nothing.
    // progress: the line that follows the files done, which the notes and errors go through
    // (null: they go straight to err).
    FilePrinting(const ExtractPlan& plan, Printer& printer, std::FILE* err,
                 SummaryCounter* counter = nullptr, CommandProgress* progress = nullptr)
        : m_plan(plan), m_printer(printer), m_err(err), m_counter(counter), m_progress(progress) {}

    // Reads and prints every file in order; ends early when the output failed.
    void Run(const std::vector<InputFile>& files);

    // Every file was read whole (no error, no content lost).
    bool allRead() const { return m_allRead; }
    // The rows for the kept-rows outputs, when the plan has any.
    const ResultRows& kept() const { return m_kept; }

private:
    // What a worker hands the delivering thread for one file: the reading's outcome (the
    // file's rows when rows are kept, the error, the notes) and what its documents gave, in
    // order, those not printed in their turn.
    struct PrintedFile {
        FileOutcome outcome;
        std::vector<PreparedDocument> documents;
        std::uint64_t textBytes = 0;  // of the documents read, for the progress line
    };

    PrintedFile Read(const InputFile& input, bool inTurn);
    // Reads the input's documents into texts (or prepare), with its rows when rows are kept.
    FileOutcome ReadDocuments(const InputFile& input, const DocumentTexts& texts,
                              const DocumentPreparer& prepare);
    bool Deliver(const InputFile& input, PrintedFile& file);
    // Delivers the documents of a file that was read; false when the output failed.
    bool DeliverDocuments(const InputFile& input, PrintedFile& file);
    void SayNotes(const std::vector<LoadNote>& notes);
    void Say(const std::string& message);
    // Tells the progress line that a file is done.
    void Done(const PrintedFile& file);
    // Notes a printer's answer; false (and the reading stopped) when the output failed.
    bool Printed(bool written);
    // The file's end: its kept rows chosen by the printer, and counted when they are what
    // the summary counts.
    void EndFile(RowArena&& rows);

    const ExtractPlan& m_plan;
    Printer& m_printer;
    std::FILE* m_err;
    SummaryCounter* m_counter;
    CommandProgress* m_progress;
    std::uint64_t m_keptBlocks = 0;  // blocks of the kept rows so far, for the progress line
    std::atomic<bool> m_outputFailed{false};
    // Text read so far by every reading, also those ahead of the delivered files: the workers
    // add, the progress line's ticker reads.
    std::atomic<std::uint64_t> m_textRead{0};
    std::set<std::string> m_saidOnce;  // notes that are the same for every file (a missing tool)
    bool m_allRead = true;
    ResultRows m_kept;
};

}  // namespace tallistro
