#pragma once
// What the command says on stderr: "tallistro-extract: MESSAGE", with control characters and
// bytes that are not UTF-8 shown as escapes (a file name may hold any bytes).

#include <cstdio>
#include <string_view>

namespace tallistro {

void PrintError(std::FILE* err, std::string_view message);

struct WorkbookReport;
// What a written workbook tells the user: rows longer than a cell, continued in the next.
void PrintWorkbookNotes(std::FILE* err, const WorkbookReport& report);

}  // namespace tallistro
