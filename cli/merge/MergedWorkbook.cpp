#include "MergedWorkbook.h"

#include "ExternalContract.h"
#include "ResultRows.h"
#include "RowsListSource.h"
#include "StateLineFields.h"

namespace tallistro {

std::string MergedWorkbook::Records::HeaderText(int column) const {
    static constexpr const char* kHeaders[kColumns] = {"file", "line", "block", "city", "state",
                                                       "zip",  "zip4", "flags", "text"};
    return kHeaders[column];
}

void MergedWorkbook::Add(const ShardRecord& record) {
    for (const std::string& line : record.lines) {
        m_rows.AppendRow(line);
    }
    m_rows.AppendRow({});
    m_cells.AppendRow(record.file);
    m_cells.AppendRow(std::to_string(record.line));
    m_cells.AppendRow(std::to_string(record.block));
    m_cells.AppendRow(record.city);
    m_cells.AppendRow(record.state);
    m_cells.AppendRow(record.zip);
    m_cells.AppendRow(record.zip4);
    m_cells.AppendRow(FlagNames(record.flags, ";"));
    m_scratch.clear();
    for (std::size_t i = 0; i < record.lines.size(); ++i) {
        if (i != 0) {
            m_scratch.push_back('\n');
        }
        m_scratch.append(record.lines[i]);
    }
    m_cells.AppendRow(m_scratch);
}

bool MergedWorkbook::Write(const std::string& path, WorkbookReport& report, std::string& error) {
    ResultRows rows;
    rows.Append(std::move(m_rows));
    const RowsListSource results(rows, contract::kResultsTitle);
    const Records records(m_cells);
    return WriteWorkbook(results, path, nullptr, report, error, &records);
}

}  // namespace tallistro
