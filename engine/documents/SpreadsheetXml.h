#pragma once
// The rows of spreadsheets' sheets from their XML parts (SheetRows.h says how a sheet is
// laid out as text): a workbook's (.xlsx) workbook part, shared strings and worksheets, and
// an OpenDocument spreadsheet's (.ods) content.xml, which holds all its sheets.
//
// Cells are read as shown: a shared or inline string, a number as written in the file (so a
// ZIP stored as a number has lost its leading zero, one stored as text keeps it), a formula's
// cached result, TRUE or FALSE. Of an OpenDocument cell the paragraphs it shows, joined by a
// space; its comments are not read. Names are matched on their local part, so a workbook in
// the strict namespace, or with prefixes, reads the same.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "BoundedXml.h"

namespace tallistro {

// A workbook's sheets in the workbook's order: the name shown on its tab and the id of the
// relationship that names its part.
struct WorkbookSheet {
    std::string name;
    std::string relationshipId;
};
std::vector<WorkbookSheet> WorkbookSheets(std::string xml,
                                          std::uint64_t memoryBudget = kXmlMemoryBudget);

// The shared strings of a workbook, by index.
std::vector<std::string> WorkbookSharedStrings(std::string xml,
                                               std::uint64_t memoryBudget = kXmlMemoryBudget);

// One worksheet's rows, lines ending in LF; throws LoadError past byteLimit.
std::string WorksheetRows(std::string xml, const std::vector<std::string>& sharedStrings,
                          std::uint64_t byteLimit, std::uint64_t memoryBudget = kXmlMemoryBudget);

// One sheet as read: its name and rows (lines ending in LF), or why it was not read, a
// message naming it "BOOK!/SHEET".
struct SheetText {
    std::string name;
    std::string rows;
    std::string failure;  // empty when the sheet was read
};
using SheetVisitor = std::function<void(SheetText sheet)>;

// Each sheet of an OpenDocument spreadsheet's content.xml, in order; a sheet that passes
// byteLimit is visited with its failure, and the next one read. Throws LoadError naming
// "LABEL: content.xml" when the XML is damaged.
void OpenDocumentSheets(std::string xml, const std::string& label, std::uint64_t byteLimit,
                        const SheetVisitor& visit, std::uint64_t memoryBudget = kXmlMemoryBudget);

}  // namespace tallistro
