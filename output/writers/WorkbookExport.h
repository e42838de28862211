#pragma once
// The spreadsheet form of a list, written as an .xlsx file: the headers in row 1, list row r
// in sheet row r + 1 (an unchecked row leaves its sheet row empty), "=" removed from the
// second column on, columns as wide as their longest text.
//
// Every value is a text cell, never a formula, so outside text cannot run in the user's
// spreadsheet; only the columns a list marks as numbers (SheetColumn) hold number cells.
// Rows beyond what one sheet holds continue on further sheets with the same header; a text
// longer than a cell holds continues in the cells after the row's last column.
//
// The record sheets ("Records", "Copies") freeze their header row and carry an autofilter;
// a column is as wide as its longest line, at most as wide as its list allows.
//
// The library prints a line of its own to stderr when a step fails (our error names the file
// and reaches the user through the caller). It is left to do so: the only way to quiet it is
// to swap the process-wide `stderr` while a workbook is written, and the writer runs on a
// worker, so the swap would race with every other thread printing and swallow their messages.

#include <string>

#include "ExportProgress.h"
#include "ListSource.h"

namespace tallistro {

inline constexpr std::size_t kSheetDataRows = 1048575;  // rows below the header
inline constexpr std::size_t kCellCharacters = 32767;

struct WorkbookReport {
    std::size_t sheets = 0;        // "Results" sheets
    std::size_t recordSheets = 0;  // "Records" sheets
    std::size_t copySheets = 0;    // "Copies" sheets
    std::size_t splitCells = 0;    // texts that continue in the next cells
};

// Writes the workbook in constant memory. On failure returns false with error naming the
// file and the reason. When records is not null, its rows follow on a "Records" sheet (and
// "Records (2)"…), all text cells as they are: no "=" is removed there, since a text cell
// never runs, and numbers such as ZIP codes keep their leading zeros. When copies is not
// null too, its rows follow on a "Copies" sheet the same way (see CopiesListSource).
// sheetDataRows: the rows a sheet holds below its header; only tests give fewer, to reach a
// second sheet without writing a million rows.
bool WriteWorkbook(const ListSource& list, const std::string& path, ExportProgress* progress,
                   WorkbookReport& report, std::string& error, const ListSource* records = nullptr,
                   const ListSource* copies = nullptr, std::size_t sheetDataRows = kSheetDataRows);

}  // namespace tallistro
