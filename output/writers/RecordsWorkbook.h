#pragma once
// The workbook of stored rows with their records, as the window and the command write it:
// "Results", "Records" and, when the rows carry the places of removed copies, "Copies".

#include <optional>
#include <string>

#include "CopiesListSource.h"
#include "RecordsListSource.h"
#include "WorkbookExport.h"

namespace tallistro {

// list: the rows as the "Results" sheet shows them; rule: the one the rows' fields are read
// by. As WriteWorkbook.
inline bool WriteRecordsWorkbook(const ListSource& list, const ResultRows& rows, StateLineRule rule,
                                 const std::string& path, ExportProgress* progress,
                                 WorkbookReport& report, std::string& error) {
    const RecordsListSource records(rows, rule);
    std::optional<CopiesListSource> copies;
    if (rows.Copies()) {
        copies.emplace(*rows.Copies());
    }
    return WriteWorkbook(list, path, progress, report, error, &records,
                         copies ? &*copies : nullptr);
}

}  // namespace tallistro
