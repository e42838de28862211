#include "RecordsCsvExport.h"

#include "AtomicFile.h"
#include "RecordFormats.h"
#include "StateLineFields.h"

namespace tallistro {

namespace {

constexpr std::size_t kWriteChunk = std::size_t{1} << 20;

}  // namespace

std::string RecordsCsvText(const ResultRows& rows) {
    std::string text;
    AppendCsvHeader(text, false);
    const StateLineRule rule = rows.FieldRule();
    rows.ForEachRecord([&](const BlockRecordView& record) {
        AppendCsvRecord(text, record, ParseBlockFields(record, rule), nullptr);
    });
    return text;
}

bool SaveRecordsCsv(const ResultRows& rows, const std::string& path, std::string& error) {
    AtomicFile file;
    if (!file.Open(path, error)) {
        return false;
    }
    std::string text;
    AppendCsvHeader(text, false);
    const StateLineRule rule = rows.FieldRule();
    bool ok = true;
    rows.ForEachRecord([&](const BlockRecordView& record) {
        if (!ok) {
            return;
        }
        AppendCsvRecord(text, record, ParseBlockFields(record, rule), nullptr);
        if (text.size() >= kWriteChunk) {
            ok = file.Write(text, error);
            text.clear();
        }
    });
    return ok && file.Write(text, error) && file.Commit(error);
}

}  // namespace tallistro
