#pragma once
// A CSV or TSV file as a table's rows: each record one line, its fields in order joined by a
// tab, so the table rule (TableCells.h) can see a field that holds only a code.
//
// Quoting as RFC 4180 has it, for either separator: a field that starts with a double quote
// runs to the next lone one, "" inside it is one quote, and separators and line breaks inside
// it are data. Records end at CR LF, LF or a lone CR. Inside a field, line breaks and tabs
// become spaces, since a row must stay one line and a tab would split its cell. Text after a
// closing quote up to the separator stays (as spreadsheet programs keep it); a quote in an
// unquoted field is an ordinary character.

#include <string>
#include <string_view>

namespace tallistro {

// The separator of a file by its name: a tab for ".tsv", else the one its first record
// suggests: ';' when it holds more semicolons than commas outside quotes (the lists that
// spreadsheets in many languages write), else ','.
char DelimiterFor(std::string_view name, std::string_view text);

// The rows of `text` (UTF-8) as lines ending in CR LF, fields joined by tabs.
std::string DelimitedRowsText(std::string_view text, char separator);

}  // namespace tallistro
