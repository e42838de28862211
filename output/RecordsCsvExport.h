#pragma once
// The result list's blocks as a CSV file: one row per block with its file, line, block
// number, city, state, ZIP, ZIP+4, flags and lines (see RecordFormats.h), and count and also
// when the rows carry the places of removed copies (ResultRows::Copies), written whole or
// not at all. Rows with no known source (none come from a run) are left out.

#include <string>

#include "ResultRows.h"

namespace tallistro {

// False with error naming the file and the reason; an existing file is then untouched.
bool SaveRecordsCsv(const ResultRows& rows, const std::string& path, std::string& error);

// The blocks as CSV text, header first.
std::string RecordsCsvText(const ResultRows& rows);

}  // namespace tallistro
