/*
 * Gathers the records a merge keeps for its workbook. m_rows holds the Results sheet's rows, and
 * m_cells holds one cell per column for the Records sheet. AddPlaces builds a RecordCopies of each
 * kept record's other places. Write hands all of these to WriteWorkbook. The order is Add for each
 * record, then AddPlaces, then Write once, since Write moves m_rows away.
 */
#include "MergedWorkbook.h"

#include <charconv>

#include "CopiesListSource.h"
#include "ExternalContract.h"
#include "ResultRows.h"
#include "RowsListSource.h"
#include "StateLineFields.h"

namespace tallistro {

void MergedWorkbook::Add(const ShardRecord& record) {
    for (const std::string& line : record.lines) {
        m_rows.AppendRow(line);
    }
    m_rows.AppendRow({});
    // Eleven cells go in per record, in this order. Records reads cell row * kColumns + column, so
    // this count must equal kColumns.
    m_cells.AppendRow(record.file);
    m_cells.AppendRow(std::to_string(record.line));
    m_cells.AppendRow(std::to_string(record.block));
    m_cells.AppendRow(record.name);
    m_cells.AppendRow(record.street);
    m_cells.AppendRow(record.city);
    m_cells.AppendRow(record.state);
    m_cells.AppendRow(record.zip);
    m_cells.AppendRow(record.zip4);
    m_cells.AppendRow(FlagNames(record.flags, ";"));
    // The text cell is the record's lines joined by LF, with no LF after the last.
    m_scratch.clear();
    for (std::size_t i = 0; i < record.lines.size(); ++i) {
        if (i != 0) {
            m_scratch.push_back('\n');
        }
        m_scratch.append(record.lines[i]);
    }
    m_cells.AppendRow(m_scratch);
}

void MergedWorkbook::AddPlaces(const std::vector<DuplicatePlaces>& places) {
    // emplace starts a fresh RecordCopies on each call.
    m_copies.emplace();
    for (std::size_t record = 0; record < places.size(); ++record) {
        for (const std::string& place : places[record].also) {
            // The line is the digits after the last colon; a file's name may hold colons.
            const std::size_t colon = place.rfind(':');
            std::uint64_t line = 0;
            const std::string_view digits = std::string_view(place).substr(colon + 1);
            std::from_chars(digits.data(), digits.data() + digits.size(), line);
            m_copies->Add(record, std::string_view(place).substr(0, colon), line);
        }
    }
    // Group is given the number of kept records, one per places entry.
    m_copies->Group(places.size());
}

bool MergedWorkbook::Write(const std::string& path, WorkbookReport& report, std::string& error) {
    ResultRows rows;
    // The rows are moved into the result, so a second Write would find none.
    rows.Append(std::move(m_rows));
    const RowsListSource results(rows, contract::kResultsTitle);
    const RecordCopies* copies = m_copies ? &*m_copies : nullptr;
    const Records records(m_cells, copies);
    std::optional<CopiesListSource> copyList;
    if (copies != nullptr) {
        copyList.emplace(*copies);
    }
    return WriteWorkbook(results, path, nullptr, report, error, &records,
                         copyList ? &*copyList : nullptr);
}

}  // namespace tallistro
