#pragma once
// Which lines are state lines. The plain rule (a code between two spaces, from the code
// table: the 58 codes, or those and the military ones) is the default and is exact; `wide`
// adds the lines the wider rule takes (WideAddresses.h), each held to a ZIP whose prefix
// belongs to its state, so that rule only ever adds lines. `cells` adds the lines of the
// table rule (TableCells.h): it is set for a table's rows only, document by document.
//
// The same rule must be used where a block's fields are read (ParseBlockFields), or a block
// the wider rule took would read as a line with no state.

#include "StateCodes.h"

namespace tallistro {

struct StateLineRule {
    const StateCodeTable* codes = &kStateCodeTable;  // static tables only, so never dangling
    bool wide = false;
    bool cells = false;
    friend bool operator==(const StateLineRule&, const StateLineRule&) = default;
};

}  // namespace tallistro
