#pragma once
// Block records as CSV and as JSON lines, for scripts and spreadsheets.
//
// CSV follows RFC 4180 (comma, double quotes doubled, CR LF after each record, UTF-8);
// a block's lines share one cell, joined by LF. Every text cell is quoted, the numbers
// (line, block, count) and the header are not. A text cell that begins with =, +, -, @,
// tab or CR gets a leading apostrophe, so a spreadsheet shows it instead of running it.
// JSON lines are pure ASCII: control characters and every non-ASCII character are
// escaped as \uXXXX (surrogate pairs above U+FFFF), and bytes that are not UTF-8 become
// U+FFFD, so any text yields valid JSON. Invalid bytes in CSV cells become U+FFFD too.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "BlockRecordView.h"
#include "StateLineFields.h"

namespace tallistro {

// Where the other copies of a block are, for the first copy under --unique.
struct DuplicatePlaces {
    std::uint64_t count = 1;        // copies in all, this one included
    std::vector<std::string> also;  // "file:line" of the others, in input order
};

void AppendCsvHeader(std::string& out, bool withDuplicates);
// A record is its fields and then its end: the count and other places (when duplicates is
// not null) and the line end. Under --unique the fields are written as the block arrives and
// the end once every copy has been seen.
void AppendCsvRecord(std::string& out, const BlockRecordView& record, const StateLineFields& fields,
                     const DuplicatePlaces* duplicates);
void AppendJsonlRecord(std::string& out, const BlockRecordView& record,
                       const StateLineFields& fields, const DuplicatePlaces* duplicates);
void AppendCsvFields(std::string& out, const BlockRecordView& record,
                     const StateLineFields& fields);
void AppendCsvEnd(std::string& out, const DuplicatePlaces* duplicates);
void AppendJsonlFields(std::string& out, const BlockRecordView& record,
                       const StateLineFields& fields);
void AppendJsonlEnd(std::string& out, const DuplicatePlaces* duplicates);

// The same end for a first copy with many other places, written piece by piece so the
// output can be flushed between places: the opening, each place ("file:line", from the
// document's JSON string made once with AppendJsonString, quotes included), the close. Gives
// the same bytes as AppendJsonlEnd with the places as texts.
void AppendJsonlPlacesOpen(std::string& out, std::uint64_t count);
void AppendJsonlPlace(std::string& out, std::string_view fileJson, std::uint64_t line, bool first);
void AppendJsonlPlacesClose(std::string& out);

// A text cell as written: quoted, the apostrophe before a formula-like start, invalid UTF-8
// replaced, NUL bytes dropped.
void AppendCsvCell(std::string& out, std::string_view text);
// A JSON string with its quotes.
void AppendJsonString(std::string& out, std::string_view text);

}  // namespace tallistro
