#include "RecordOutput.h"

#include "RecordFormats.h"
#include "StateLineFields.h"

namespace tallistro {

namespace {

void AppendBlock(const RecordSettings& settings, const BlockRecordView& record,
                 const StateLineFields& fields, const DuplicatePlaces* duplicates,
                 std::string& out) {
    switch (settings.format) {
        case RecordFormat::Text:
            for (std::string_view line : record.lines) {
                out.append(line).push_back('\n');
            }
            out.push_back('\n');
            break;
        case RecordFormat::Csv:
            AppendCsvRecord(out, record, fields, duplicates);
            break;
        case RecordFormat::Jsonl:
            AppendJsonlRecord(out, record, fields, duplicates);
            break;
    }
}

StateLineFields FieldsOf(const RecordSettings& settings, const BlockRecordView& record) {
    return ParseStateLine(record.lines[record.stateIndex], *settings.codes);
}

}  // namespace

bool BlockPasses(const RecordSettings& settings, const BlockRecordView& record) {
    return !settings.strict || HasMatchingZip(FieldsOf(settings, record));
}

void AppendPassingBlocks(const RecordSettings& settings, std::string_view name,
                         const PlacedRows& placed, std::string& out) {
    for (std::size_t b = 0; b < placed.places().size(); ++b) {
        const BlockRecordView record = placed.Record(b, name);
        const StateLineFields fields = FieldsOf(settings, record);
        if (settings.strict && !HasMatchingZip(fields)) {
            continue;
        }
        AppendBlock(settings, record, fields, nullptr, out);
    }
}

void AppendPassingRows(const RecordSettings& settings, const PlacedRows& placed, RowArena& rows) {
    for (std::size_t b = 0; b < placed.places().size(); ++b) {
        const BlockRecordView record = placed.Record(b, {});
        if (!BlockPasses(settings, record)) {
            continue;
        }
        for (std::string_view line : record.lines) {
            rows.AppendRow(line);
        }
        rows.AppendRow({});
    }
}

bool UniqueRecordOutput::Add(std::string_view name, const PlacedRows& placed, const Write& write,
                             RowArena* rows) {
    std::string text;
    for (std::size_t b = 0; b < placed.places().size(); ++b) {
        const BlockRecordView record = placed.Record(b, name);
        if (!BlockPasses(m_settings, record)) {
            continue;
        }
        const UniqueBlocks::Seen seen = m_seen.Add(record.lines);
        if (!seen.first) {
            ++m_removed;
            if (m_settings.format != RecordFormat::Text) {
                DuplicatePlaces& duplicates = m_firstCopies[seen.index].duplicates;
                ++duplicates.count;
                duplicates.also.push_back(std::string(name) + ":" + std::to_string(record.line));
            }
            continue;
        }
        if (rows != nullptr) {
            for (std::string_view line : record.lines) {
                rows->AppendRow(line);
            }
            rows->AppendRow({});
        }
        if (m_settings.format == RecordFormat::Text) {
            if (rows == nullptr) {
                AppendBlock(m_settings, record, {}, nullptr, text);
            }
            continue;
        }
        FirstCopy copy;
        copy.file = name;
        copy.line = record.line;
        copy.block = record.block;
        copy.lines.assign(record.lines.begin(), record.lines.end());
        copy.stateIndex = record.stateIndex;
        m_firstCopies.push_back(std::move(copy));
    }
    return text.empty() || write(text);
}

bool UniqueRecordOutput::Finish(const Write& write) {
    std::string text;
    for (const FirstCopy& copy : m_firstCopies) {
        BlockRecordView record;
        record.file = copy.file;
        record.line = copy.line;
        record.block = copy.block;
        record.lines.assign(copy.lines.begin(), copy.lines.end());
        record.stateIndex = copy.stateIndex;
        AppendBlock(m_settings, record, FieldsOf(m_settings, record), &copy.duplicates, text);
        if (text.size() >= (std::size_t{1} << 20)) {
            if (!write(text)) {
                return false;
            }
            text.clear();
        }
    }
    return text.empty() || write(text);
}

std::string RecordHeader(const RecordSettings& settings) {
    std::string header;
    if (settings.format == RecordFormat::Csv) {
        AppendCsvHeader(header, settings.unique);
    }
    return header;
}

}  // namespace tallistro
