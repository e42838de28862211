#pragma once
// What a caller hands the document loaders besides a path: the flag that stops a load, the
// limits of the child process that converts PDFs and of archive unpacking, and the kind of
// news a load brings back besides text.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "FileBytes.h"
#include "WorkerPool.h"

namespace tallistro {

struct ChildLimits {
    std::chrono::milliseconds time{60000};
    std::uint64_t memoryBytes = std::uint64_t{2} << 30;  // the child's address space
};

// An archive is stopped when its entries (at every level inside it) expand beyond
// max(ratio x its size, floorBytes) or number more than maxEntries, or when reading it takes
// longer than time plus timePerMegabyte for each MB of its size (a damaged archive whose
// every entry fails must not hold a run for hours).
struct ArchiveLimits {
    std::uint64_t ratio = 100;
    std::uint64_t floorBytes = std::uint64_t{4} << 30;
    std::uint64_t maxEntries = 100000;
    std::chrono::milliseconds time{std::chrono::minutes(10)};
    std::chrono::milliseconds timePerMegabyte{std::chrono::seconds(1)};
    int maxDepth = 3;  // archives inside archives are opened this many levels deep
    // The largest entry read: an entry is read whole, and costs up to three times its size
    // while it is read (its bytes, its text, the work between), which keeps one input within
    // the 2 GB it may take. A larger entry is noted and passed over.
    std::uint64_t entryBytes = std::uint64_t{640} << 20;
    // The address space of the child process that reads archives other than plain zips.
    std::uint64_t readerMemoryBytes = std::uint64_t{2} << 30;
    // Reads those archives in this process instead: for the fuzz targets, which must see
    // the reader's code, and bound their memory themselves.
    bool readerInProcess = false;
};

struct LoadControl {
    // Set by another thread (a stopped run, a closing window); loaders check it between
    // steps and kill a converting child at once. May be null.
    const std::atomic<bool>* cancel = nullptr;
    // Set when work started ahead of its turn is no longer wanted (the archive it came from
    // stopped before reaching it); it ends as a cancelled load does. May be null.
    const std::atomic<bool>* abandon = nullptr;
    ChildLimits pdf;  // also each OCR program's, one page at a time (ScanText.h)
    ArchiveLimits archive;
    // Read scans by OCR (ScanText.h): images, and PDFs without a text layer. Off here, so a
    // reader that did not ask (a fuzz target, a benchmark) never starts Tesseract; the
    // command and the window turn it on unless their user turned it off.
    bool ocr = false;
    // The threads an archive's entries are read ahead on beside the caller: the program's one
    // pool, shared with whatever runs the files. Null reads every entry on the calling thread.
    WorkerPool* workers = &WorkerPool::Shared();

    bool Cancelled() const {
        return (cancel != nullptr && cancel->load(std::memory_order_relaxed)) ||
               (abandon != nullptr && abandon->load(std::memory_order_relaxed));
    }
};

// The load was stopped through LoadControl; what() names the file. Not a LoadError: a stopped load
// is no failure of the file, so the handlers that turn failures into notes or errors never see it
// and it reaches the caller whole.
class LoadCancelled : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A tool the loader needs is missing. The message names the tool and its package but no
// file, so a caller can say it once however many files need the tool.
class ToolMissing : public LoadError {
public:
    using LoadError::LoadError;
};

// Something a caller should hear about a file that was still read, as far as it could be:
// a PDF without text, an archive cut short, an entry of an archive that could not be read.
struct LoadNote {
    std::string message;       // names the file ("ARCHIVE!/ENTRY" inside archives)
    bool contentLost = false;  // true when text that the file holds was not read
    bool once = false;         // the same for every file (a missing tool): say it once
    bool skipped = false;      // the input itself was passed over unread (a binary file)
};

}  // namespace tallistro
