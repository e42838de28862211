/*
 * Writes the command's messages to stderr: each error carries the program's name and goes through
 * PrintableText, a note follows a workbook whose rows were split across cells, and the --stats
 * summary comes at the end.
 */
#include "CommandMessages.h"

#include "PrintableText.h"
#include "SummaryFormats.h"
#include "WorkbookExport.h"

namespace tallistro {

void PrintError(std::FILE* err, std::string_view message) {
    std::fprintf(err, "tallistro-extract: %s\n", PrintableText(message).c_str());
}

void PrintWorkbookNotes(std::FILE* err, const WorkbookReport& report) {
    // Nothing is said when no row was split.
    if (report.splitCells > 0) {
        std::fprintf(err,
                     "tallistro-extract: %zu row(s) longer than a spreadsheet cell continue in the "
                     "next column\n",
                     report.splitCells);
    }
}

void PrintStats(std::FILE* err, StatsFormat format, const RunSummary& summary) {
    if (format == StatsFormat::None) {
        return;
    }
    // Json gives SummaryJson's line; any other format that gets here gives SummaryText in aligned
    // columns.
    const std::string text = format == StatsFormat::Json
                                 ? SummaryJson(summary)
                                 : SummaryText(summary, SummaryColumns::Aligned);
    std::fwrite(text.data(), 1, text.size(), err);
}

}  // namespace tallistro
