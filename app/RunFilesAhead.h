#pragma once
// The files of a run read ahead of their turn, in input order, on the run's own threads: an
// OrderedWork over the paths the input list held when the run started. The window's thread
// takes each file's result in its turn without ever waiting (TryTake); a file not yet read
// says so once it is, through `ready`, from the worker that finished it.
//
// A file is read with the block window of the moment it starts (SetWindow), so a change of
// mode during a run applies to the files started after it; whoever takes a file checks that
// its path, window and contents are still what it was read with (see PreparedFile).
//
// Threading: the constructor, SetWindow, TryTake and CancelAfter run on the window's thread;
// the reading runs on m_workers and touches only m_shared (the paths, which never change,
// the cancel flags, and the window, guarded by its lock). The destructor cancels every file
// and returns at once: files in hand end on their threads (their child processes killed), and
// the pool's destructor, in the owner, joins them.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ExtractionMode.h"
#include "FileIdentity.h"
#include "FileOutcome.h"
#include "OrderedWork.h"
#include "StateLineRule.h"
#include "WorkerPool.h"

namespace tallistro {

// A file read and scanned on a worker, and what it was read with.
struct PreparedFile {
    FileOutcome outcome;
    std::optional<FileIdentity> identity;  // the file as it was before it was read
    std::string path;
    std::optional<BlockWindow> window;  // none: read only to report a failure
};

// Reads and scans the file at `path` by `rule` (only reads it without a window), its scans
// by OCR when `ocr` says so; stops when `cancel` is set. An archive's entries are read ahead
// on `workers`.
PreparedFile PrepareFile(const std::string& path, std::optional<BlockWindow> window,
                         StateLineRule rule, bool ocr, const std::atomic<bool>& cancel,
                         WorkerPool& workers);

class RunFilesAhead {
public:
    // paths: file 1 first. filesAhead: how many files may be read beyond the one in turn.
    // rule, ocr: the run's, fixed for the whole run.
    RunFilesAhead(WorkerPool& workers, std::vector<std::string> paths, std::size_t filesAhead,
                  StateLineRule rule, bool ocr);
    ~RunFilesAhead();

    RunFilesAhead(const RunFilesAhead&) = delete;
    RunFilesAhead& operator=(const RunFilesAhead&) = delete;

    void SetWindow(std::optional<BlockWindow> window);
    // The next file's result, files being taken in order, each once; nothing when it is not
    // read yet, and then ready() runs once it is, on a worker thread.
    std::optional<PreparedFile> TryTake(const std::function<void()>& ready);
    // Stops the reading of every file after file `last` (0: all of them).
    void CancelAfter(int last);

private:
    struct Shared {
        explicit Shared(std::vector<std::string> filePaths)
            : paths(std::move(filePaths)), cancel(paths.size()) {}
        const std::vector<std::string> paths;
        std::vector<std::atomic<bool>> cancel;  // file k + 1's LoadControl flag
        std::mutex windowLock;
        std::optional<BlockWindow> window;  // guarded by windowLock
    };

    std::shared_ptr<Shared> m_shared;
    OrderedWork<PreparedFile> m_reading;
};

}  // namespace tallistro
