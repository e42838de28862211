#pragma once
// What the command says on stderr: "tallistro-extract: MESSAGE", with control characters and
// bytes that are not UTF-8 shown as escapes (a file name may hold any bytes).

#include <cstdio>
#include <string_view>

#include "ExtractPlan.h"
#include "RunSummary.h"

namespace tallistro {

void PrintError(std::FILE* err, std::string_view message);

struct WorkbookReport;
// What a written workbook tells the user: rows longer than a cell, continued in the next.
void PrintWorkbookNotes(std::FILE* err, const WorkbookReport& report);

// --stats: the run's summary at the end, as text or one JSON line (nothing for None).
void PrintStats(std::FILE* err, StatsFormat format, const RunSummary& summary);

}  // namespace tallistro
