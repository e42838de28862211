#pragma once
// The street and the name of a block's address, found around its state line, each a view of
// the block's text (empty when nothing fits).
//
// The street is the nearest line above the state line, within the block, that reads as a
// delivery line: a house number then a word ("12 Main Street", "1600B Elm Ave"), a post
// office box ("PO Box 5", "P.O. Box 5", "Post Office Box 5"), a rural or highway route
// ("RR 2 Box 15", "Rural Route 1", "HC 64 Box 3"), or a unit line ("Suite 200", "Apt 4",
// "Unit B", "# 12"). A unit line right below a street line gives that street line. The name
// is the nearest line above the street that can be one: not a delivery line, a private
// mailbox ("PMB 179") or a campus box, nor an identifier (a single word holding digits). The
// search stops at a line that is itself a state line with a ZIP, which belongs to another
// address and is never a street or a name; a code alone does not stop it (" NE ", " MS " in
// a street line).
//
// In a table's row (a state line taken for a cell holding only a code) the lines above are
// other rows, so the same reading goes over the row's cells before the city instead: the
// street is the nearest delivery cell, the name the nearest cell before it that is not empty.

#include <string_view>

#include "BlockRecordView.h"
#include "StateCodes.h"

namespace tallistro {

struct ContactLines {
    std::string_view street;
    std::string_view name;
};

// True when the text, blanks around it aside, reads as a delivery line as described above.
bool IsDeliveryLine(std::string_view text);

// From the lines above the block's state line.
ContactLines FindContactLinesAbove(const BlockRecordView& record, const StateCodeTable& codes);

// From the cells of a table's row before `before` (a byte offset into the row: the city's
// cell, or the code's when the row has no city).
ContactLines FindContactCellsBefore(std::string_view row, std::size_t before);

}  // namespace tallistro
