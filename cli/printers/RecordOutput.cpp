/*
 * Decides for each block whether --strict keeps it and writes it as text rows, a CSV record or a
 * JSONL record; PassingFields parses what formatting needs, PassesStrict parses only for the
 * filter.
 */
#include "RecordOutput.h"

#include "RecordFormats.h"

namespace tallistro {

bool PassingFields(const RecordSettings& settings, const BlockRecordView& record,
                   StateLineFields& fields) {
    // Text prints the rows alone (its fields only count and filter); the records' formats
    // write the street and name too.
    fields = settings.format == RecordFormat::Text ? ParseBlockFields(record, settings.rule)
                                                   : ParseRecordFields(record, settings.rule);
    // With strict off every block passes, its fields parsed anyway because AppendBlock writes with
    // them.
    return !settings.strict || HasMatchingZip(fields);
}

bool PassesStrict(const RecordSettings& settings, const BlockRecordView& record) {
    // Uses ParseBlockFields whatever the format, since only the match is read here.
    return !settings.strict || HasMatchingZip(ParseBlockFields(record, settings.rule));
}

void AppendBlock(const RecordSettings& settings, const BlockRecordView& record,
                 const StateLineFields& fields, bool withEnd, std::string& out) {
    switch (settings.format) {
        case RecordFormat::Text:
            for (std::string_view line : record.lines) {
                out.append(line).push_back('\n');
            }
            // This extra LF is the empty row that ends each block.
            out.push_back('\n');
            break;
        case RecordFormat::Csv:
            AppendCsvFields(out, record, fields);
            // Without withEnd the record is left open, for the caller to end once order is known.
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
        // Text and Jsonl get an empty header, which Start's write turns into no bytes.
        AppendCsvHeader(header, settings.unique);
    }
    return header;
}

}  // namespace tallistro
