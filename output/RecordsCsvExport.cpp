/*
 * Writes the result rows as CSV through one loop. The loop fills a buffer, hands it to a writer
 * callback whenever it passes about a megabyte, and hands over the tail at the end. RecordsCsvText
 * appends every piece to one string; SaveRecordsCsv writes the pieces to an AtomicFile and commits
 * it only if every write succeeded.
 */
#include "RecordsCsvExport.h"

#include "AtomicFile.h"
#include "RecordFormats.h"
#include "StateLineFields.h"

namespace tallistro {

namespace {

constexpr std::size_t kWriteChunk = std::size_t{1} << 20;

// Calls write(text) with the CSV in pieces of about kWriteChunk bytes, header first, until it
// answers false.
template <typename Write>
bool WriteRecordsCsv(const ResultRows& rows, Write&& write) {
    std::string text;
    const RecordCopies* const copies = rows.Copies().get();
    AppendCsvHeader(text, copies != nullptr);
    const StateLineRule rule = rows.FieldRule();
    DuplicatePlaces places;
    std::size_t number = 0;
    bool ok = true;
    rows.ForEachRecord([&](const BlockRecordView& record) {
        if (!ok) {
            return;
        }
        if (copies != nullptr) {
            // Copies are numbered from zero in ForEachRecord's order, and places is reused across
            // records.
            copies->Places(number++, places);
        }
        AppendCsvRecord(text, record, ParseRecordFields(record, rule), copies ? &places : nullptr);
        if (text.size() >= kWriteChunk) {
            ok = write(text);
            text.clear();
        }
    });
    // After a failed write, the remaining records are passed over and no final write is tried.
    return ok && write(text);
}

}  // namespace

std::string RecordsCsvText(const ResultRows& rows) {
    std::string all;
    WriteRecordsCsv(rows, [&](const std::string& text) {
        all += text;
        return true;
    });
    return all;
}

bool SaveRecordsCsv(const ResultRows& rows, const std::string& path, std::string& error) {
    AtomicFile file;
    if (!file.Open(path, error)) {
        return false;
    }
    return WriteRecordsCsv(rows,
                           [&](const std::string& text) { return file.Write(text, error); }) &&
           file.Commit(error);
}

}  // namespace tallistro
