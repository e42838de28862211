#pragma once
// What reading one input file came to, for the command and the window's run alike.

#include <string>
#include <vector>

#include "LoadControl.h"
#include "RowArena.h"

namespace tallistro {

struct FileOutcome {
    RowArena rows;                // the file's rows, when its reader scanned them into it
    std::string error;            // empty when the file was read; else names it and the reason
    std::vector<LoadNote> notes;  // read in part or without text; the rows read still count
    bool cancelled = false;       // stopped through LoadControl::cancel; nothing else holds
};

}  // namespace tallistro
