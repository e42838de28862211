/*
 * Turns one file's outcome into the run's file counts. A file read with notes raises both read and
 * withNotes, so read always includes withNotes.
 */
#include "RunSummary.h"

namespace tallistro {

void CountFile(FileCounts& files, FileResult result) {
    switch (result) {
        case FileResult::Read:
            ++files.read;
            break;
        case FileResult::ReadWithNotes:
            ++files.read;
            ++files.withNotes;
            break;
        case FileResult::Failed:
            ++files.failed;
            break;
        case FileResult::Skipped:
            ++files.skipped;
            break;
    }
}

}  // namespace tallistro
