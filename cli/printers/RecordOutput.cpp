#include "RecordOutput.h"

#include "RecordFormats.h"

namespace tallistro {

bool PassingFields(const RecordSettings& settings, const BlockRecordView& record,
                   StateLineFields& fields) {
    fields = ParseBlockFields(record, settings.rule);
    return !settings.strict || HasMatchingZip(fields);
}

void AppendBlock(const RecordSettings& settings, const BlockRecordView& record,
                 const StateLineFields& fields, bool withEnd, std::string& out) {
    switch (settings.format) {
        case RecordFormat::Text:
            for (std::string_view line : record.lines) {
                out.append(line).push_back('\n');
            }
            out.push_back('\n');
            break;
        case RecordFormat::Csv:
            AppendCsvFields(out, record, fields);
            if (withEnd) {
                AppendCsvEnd(out, nullptr);
            }
            break;
        case RecordFormat::Jsonl:
            AppendJsonlFields(out, record, fields);
            if (withEnd) {
                AppendJsonlEnd(out, nullptr);
            }
            break;
    }
}

std::string RecordHeader(const RecordSettings& settings) {
    std::string header;
    if (settings.format == RecordFormat::Csv) {
        AppendCsvHeader(header, settings.unique);
    }
    return header;
}

}  // namespace tallistro
