/*
 * Filters blocks by --strict, formats each into text, csv or jsonl, and copies their rows for the
 * workbook. RecordFormattingSink::Block runs these steps in order for each completed block.
 * PassingFields parses the state line and drops a block that fails --strict. AppendBlockRows
 * copies the rows when a row arena is given. AppendBlock then formats into out, which is either
 * written out in chunks through flush or held under a limit that throws GatheredLimitReached.
 */
#include "RecordOutput.h"

#include "RecordFormats.h"

namespace tallistro {

bool PassingFields(const RecordSettings& settings, const BlockRecordView& record,
                   StateLineFields& fields) {
    // The fields are parsed with the settings' code table. Without --strict every block passes;
    // with it, only a block that HasMatchingZip accepts passes.
    fields = ParseStateLine(record.lines[record.stateIndex], *settings.codes);
    return !settings.strict || HasMatchingZip(fields);
}

void AppendBlock(const RecordSettings& settings, const BlockRecordView& record,
                 const StateLineFields& fields, bool withEnd, std::string& out) {
    switch (settings.format) {
        case RecordFormat::Text:
            for (std::string_view line : record.lines) {
                out.append(line).push_back('\n');
            }
            // The empty row after the block keeps blocks apart in text output.
            out.push_back('\n');
            break;
        case RecordFormat::Csv:
            AppendCsvFields(out, record, fields);
            if (withEnd) {
                // The places are null here; the merge passes its first copies' places instead.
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

void AppendBlockRows(const BlockRecordView& record, RowArena& rows) {
    // firstRow is the arena's size before the block, so the place records the block's first row
    // and its state line as firstRow + stateIndex. For example, an arena of 10 rows and stateIndex
    // 2 give 10 and 12.
    const std::size_t firstRow = rows.size();
    for (std::string_view line : record.lines) {
        rows.AppendRow(line);
    }
    // An empty row closes the block, as text output does.
    rows.AppendRow({});
    rows.sources().AddPlace({static_cast<std::uint32_t>(firstRow),
                             static_cast<std::uint32_t>(firstRow + record.stateIndex), record.line},
                            record.file, record.block);
}

void RecordFormattingSink::Block(const BlockRecordView& record) {
    StateLineFields fields;
    if (!PassingFields(m_settings, record, fields)) {
        return;
    }
    // Rows are kept before out is checked, so a sink with a null out still gathers them.
    if (m_rows != nullptr) {
        AppendBlockRows(record, *m_rows);
    }
    if (m_out == nullptr) {
        return;
    }
    AppendBlock(m_settings, record, fields, true, *m_out);
    // With flush, out is written from kFlushBytes on and never throws. Without flush, m_limit
    // (out's starting size plus limit, set in the constructor) bounds it.
    if (m_flush) {
        if (m_out->size() >= kFlushBytes) {
            m_flush(*m_out);
        }
    } else if (m_out->size() > m_limit) {
        throw GatheredLimitReached{};
    }
}

std::string RecordHeader(const RecordSettings& settings) {
    std::string header;
    // Only CSV has a header, and settings.unique is passed on to it.
    if (settings.format == RecordFormat::Csv) {
        AppendCsvHeader(header, settings.unique);
    }
    return header;
}

}  // namespace tallistro
