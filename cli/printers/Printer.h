#pragma once
// What the command prints, one printer per kind of output, each in its own file: rows
// (RowPrinter), the records of csv, jsonl and --strict (RecordPrinter), and the distinct
// records of --unique (UniqueRecordPrinter). The scanner never knows which one it feeds.
//
// A printer works in two halves. Prepare runs on worker threads, several documents at once,
// and makes what a document will print; Deliver runs on the delivering thread, in input
// order, and writes it. A document read in its turn on the delivering thread goes to Print
// instead, which writes it as it is made, so an archive's rows stream out. What outgrows a
// worker's gathering limit is prepared as the document itself, to be scanned again on
// delivery straight to the output: memory stays bounded by the input.
//
// A failed write is a status, never an exception: Start, Deliver, Print and Finish return
// false once the output has failed, having written nothing more; the caller stops the run.
//
// The kept-rows outputs (the aligned text file, the workbook) take each file's rows as the
// window's run reads them (ExtractDocumentRows), less the blocks the printer leaves out, which
// it chooses in EndFile.

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "BlockCounting.h"
#include "PreparedBlocks.h"
#include "PrintBuffer.h"
#include "ResultRows.h"
#include "RowArena.h"

namespace tallistro {

// What a worker made of one document, handed to Deliver in input order.
struct PreparedDocument {
    std::string bytes;                     // rows or records, ready to write
    std::optional<PreparedBlocks> blocks;  // --unique: the blocks, first copies or not
    // The output outgrew what a worker gathers: nothing of it is kept but the document, which
    // is scanned again on delivery.
    bool onDelivery = false;
    std::string name;  // with onDelivery
    std::string text;  // with onDelivery
    BlockTally tally;  // --stats: its blocks, to count on delivery (not with onDelivery)

    bool empty() const { return bytes.empty() && !blocks && !onDelivery && tally.empty(); }

    // The document itself, for delivery; takes the text.
    static PreparedDocument ForDelivery(const std::string& name, std::string& text) {
        PreparedDocument document;
        document.onDelivery = true;
        document.name = name;
        document.text = std::move(text);
        return document;
    }
};

class Printer {
public:
    virtual ~Printer() = default;

    // Before the first document: the format's header.
    virtual bool Start() { return true; }

    // Any thread, several documents at once: touches only the document and what stays
    // unchanged while files run (or is guarded by its own lock). May take `text` (for a
    // document written on delivery); what it leaves, the caller reuses.
    virtual PreparedDocument Prepare(const std::string& name, std::string& text) const = 0;

    // The delivering thread, in input order.
    virtual bool Deliver(PreparedDocument& document) = 0;

    // The delivering thread, for a document read in its turn: the same as preparing and
    // delivering it, without holding its output.
    virtual bool Print(const std::string& name, std::string& text) {
        PreparedDocument document = Prepare(name, text);
        return Deliver(document);
    }

    // The delivering thread, once a file's documents are delivered (or the file failed, with
    // no rows): appends the file's rows that the kept-rows outputs take to kept.
    virtual void EndFile(RowArena&& rows, ResultRows& kept) { kept.Append(std::move(rows)); }

    // Once, at the end, when the output has not failed: what only the end knows.
    virtual bool Finish() { return true; }

    // After the last file: where the copies of the kept blocks that the printer left out
    // were, numbered as the kept blocks; null when it leaves none out for being a copy.
    virtual SharedRecordCopies KeptCopies() { return nullptr; }

    // The delivering thread: blocks found so far, for the progress line; 0 from a printer
    // that prints nothing (the kept rows are counted then).
    virtual std::uint64_t BlocksFound() const { return 0; }
    // Any thread: the same count where the workers add to it as an atomic, so the progress
    // line can follow it inside one long file; null where it belongs to the delivering thread.
    virtual const std::atomic<std::uint64_t>* SharedBlocksFound() const { return nullptr; }

    // --stats: the blocks printed from now on are counted into counter (the delivering
    // thread's); null counts nothing.
    void CountInto(SummaryCounter* counter) { m_counter = counter; }

protected:
    // Where a worker preparing a document counts its blocks: the document's tally.
    CountTarget WorkerCount(BlockTally& tally, bool strict) const {
        return m_counter != nullptr ? CountTarget{&tally, nullptr, strict} : CountTarget{};
    }
    // Where a document scanned on the delivering thread counts its blocks: the counter.
    CountTarget DeliveryCount(bool strict) const { return {nullptr, m_counter, strict}; }
    // A prepared document's blocks, counted at its delivery.
    void CountDelivered(const PreparedDocument& document) {
        if (m_counter != nullptr && !document.onDelivery) {
            m_counter->Add(document.tally);
        }
    }

private:
    SummaryCounter* m_counter = nullptr;
};

// What scan(PrintBuffer&) makes of a document, gathered up to `limit` bytes; past them, the
// document itself, for delivery.
template <typename Scan>
PreparedDocument GatherOutput(const std::string& name, std::string& text, std::size_t limit,
                              Scan&& scan) {
    PrintBuffer buffer = PrintBuffer::Gathering(limit);
    scan(buffer);
    if (buffer.Overflowed()) {
        return PreparedDocument::ForDelivery(name, text);
    }
    PreparedDocument document;
    document.bytes = std::move(buffer.bytes());
    return document;
}

// Writes what scan(PrintBuffer&) makes to output as it grows (nowhere when output is null).
// False when the output failed.
template <typename Scan>
bool WriteOutput(PrintOutput* output, Scan&& scan) {
    PrintBuffer buffer = PrintBuffer::Writing(output);
    scan(buffer);
    return buffer.Flush();
}

// Appends to kept the blocks of one file's rows that keep(const BlockRecordView&) accepts,
// asked in order.
template <typename Keep>
void AppendKeptBlocks(RowArena&& rows, ResultRows& kept, Keep&& keep) {
    ResultRows file;
    file.Append(std::move(rows));
    std::size_t removed = 0;
    const ResultRows chosen = file.KeepBlocks(std::forward<Keep>(keep), removed);
    for (std::size_t batch = 0; batch < chosen.BatchCount(); ++batch) {
        kept.Append(chosen.Batch(batch));
    }
}

}  // namespace tallistro
