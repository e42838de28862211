#pragma once
// What reading one input file came to, for the command and the window's run alike.

#include <string>
#include <vector>

#include "LoadControl.h"
#include "RowArena.h"
#include "RunSummary.h"

namespace tallistro {

struct FileOutcome {
    RowArena rows;                // the file's rows, when its reader scanned them into it
    std::string error;            // empty when the file was read; else names it and the reason
    std::vector<LoadNote> notes;  // read in part or without text; the rows read still count
    bool cancelled = false;       // stopped through LoadControl::cancel; nothing else holds
};

// What the file counts as in a run's summary (a cancelled file is not asked about).
inline FileResult ResultOf(const std::string& error, const std::vector<LoadNote>& notes) {
    if (!error.empty()) {
        return FileResult::Failed;
    }
    for (const LoadNote& note : notes) {
        if (note.skipped) {
            return FileResult::Skipped;
        }
    }
    return notes.empty() ? FileResult::Read : FileResult::ReadWithNotes;
}
inline FileResult ResultOf(const FileOutcome& outcome) {
    return ResultOf(outcome.error, outcome.notes);
}

}  // namespace tallistro
