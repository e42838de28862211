#pragma once
// Which parts of a spreadsheet file hold its sheets, and in what order they are read. A
// workbook's (.xlsx) main part is the one its _rels/.rels names as the office document
// (xl/workbook.xml when it names none); its sheets are those the workbook lists, in that
// order, each the part the workbook's relationships give for its id, read with the shared
// strings those relationships name. An OpenDocument spreadsheet's (.ods) sheets are the
// tables of its content.xml.
//
// The parts are read from the zip in a few walks, every byte charged to the document's
// archive budget, as is the text each sheet gives; a sheet's text is bounded as an
// archive's entry is (ArchiveLimits::entryBytes).

#include <string>

#include "ArchiveEntries.h"
#include "SpreadsheetXml.h"

namespace tallistro {

// Visits each sheet of the workbook in `input`, in order. A sheet whose part is missing or
// damaged, or that expands past its limit, is visited with its failure and the next one
// read. Throws LoadError naming `label` when the file holds no workbook part or the
// workbook's own parts are damaged; ArchiveOverLimit and the other errors of
// ReadArchiveMembers.
void WorkbookPackageSheets(const ArchiveInput& input, const std::string& label,
                           ArchiveBudget& budget, const LoadControl& control,
                           const SheetVisitor& visit);

// The same for an OpenDocument spreadsheet.
void OpenDocumentSpreadsheetSheets(const ArchiveInput& input, const std::string& label,
                                   ArchiveBudget& budget, const LoadControl& control,
                                   const SheetVisitor& visit);

}  // namespace tallistro
