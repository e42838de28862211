#include "RunSummary.h"

namespace tallistro {

void RunSummary::CountFile(FileResult result) {
    switch (result) {
        case FileResult::Read:
            ++m_files.read;
            break;
        case FileResult::ReadWithNotes:
            ++m_files.read;
            ++m_files.withNotes;
            break;
        case FileResult::Failed:
            ++m_files.failed;
            break;
        case FileResult::Skipped:
            ++m_files.skipped;
            break;
    }
}

}  // namespace tallistro
