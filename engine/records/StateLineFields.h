#pragma once
// The parts of a state line that make it an address: city, code, ZIP and ZIP+4, and flags
// that tell a likely address from prose that merely holds a code.
//
// The fields are views into the line. The chosen code is the last one followed by a ZIP,
// else the first one, so "Portland OR ME 04101" picks ME and "YES OR NO" picks OR. The city
// is the text before the code after its last separator (comma, middle dot, bullet, bar,
// semicolon or tab). Format characters (U+200B..U+200D, U+2060, U+FEFF) count as blanks:
// no field starts or ends with one, and a ZIP is found past one; one inside a city's words
// stays, since a view cannot leave it out.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "BlockRecordView.h"
#include "StateCodes.h"
#include "StateLineRule.h"

namespace tallistro {

enum RecordFlag : std::uint8_t {
    kFlagNoZip = 1,             // no ZIP after the code
    kFlagZipStateMismatch = 2,  // the ZIP's prefix is not one assigned to the code
    kFlagCapitals = 4,          // no ZIP and mostly words in capitals: likely prose
    kFlagWide = 8,              // the fields were read by the wider rule (WideAddresses.h)
};

// Every flag, in the order the formats list them; the one list the writers and the reader
// of records go by.
inline constexpr std::array<RecordFlag, 4> kRecordFlags = {kFlagNoZip, kFlagZipStateMismatch,
                                                           kFlagCapitals, kFlagWide};

struct StateLineFields {
    std::string_view city;
    std::string_view state;  // two capitals; empty only for a line that is no state line
    std::string_view zip;    // five digits or empty
    std::string_view zip4;   // four digits or empty
    std::uint8_t flags = 0;
    // Of the block around the line (ContactLines.h): set by ParseRecordFields alone, empty
    // when nothing fits.
    std::string_view street;
    std::string_view name;
};

StateLineFields ParseStateLine(std::string_view line,
                               const StateCodeTable& codes = kStateCodeTable);

// The fields of a table's row that the table rule took (TableCells.h): the state from the
// cell that holds only a code (the last one with a ZIP cell after it, else the first), the
// ZIP from the first later cell that holds only a ZIP or ZIP+4, the city from the nearest
// cell before it that is not blank. No fields when no cell holds only a code.
StateLineFields ParseCodeCellLine(std::string_view line,
                                  const StateCodeTable& codes = kStateCodeTable);

// A block's fields, read from its state line under the rule that found the block (street and
// name left empty: what filters and counts need). A state line without a code between spaces
// that the wider rule does not read either is a table's row, read by ParseCodeCellLine. With the
// wider rule, a state line whose code has no matching ZIP takes the fields of the last wide
// address on it instead (flagged kFlagWide), its ZIP on the line or starting the block's
// next row. A ZIP outside the block is not seen: a line the wider rule took for a ZIP on a
// line the block leaves out has its state and city, no ZIP, and flags wide and no_zip.
StateLineFields ParseBlockFields(const BlockRecordView& record, const StateLineRule& rule);

// The same with the block's street and name (ContactLines.h): the fields a record is written
// with.
StateLineFields ParseRecordFields(const BlockRecordView& record, const StateLineRule& rule);

// The flags' names ("no_zip", "zip_state_mismatch", "capitals", "wide") in that order, joined by
// separator.
std::string FlagNames(std::uint8_t flags, std::string_view separator);
// The name of one flag ("no_zip" for kFlagNoZip), empty for anything else.
std::string_view FlagNameOf(std::uint8_t flag);
// The same appended to out, each name between before and after.
void AppendFlagNames(std::string& out, std::uint8_t flags, std::string_view separator,
                     std::string_view before, std::string_view after);

// True when the line has a ZIP whose prefix matches its code: the strict rule.
inline bool HasMatchingZip(const StateLineFields& fields) {
    return !fields.zip.empty() && (fields.flags & kFlagZipStateMismatch) == 0;
}

}  // namespace tallistro
