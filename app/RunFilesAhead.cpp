#include "RunFilesAhead.h"

#include "FileRows.h"

namespace tallistro {

PreparedFile PrepareFile(const std::string& path, std::optional<BlockWindow> window,
                         StateLineRule rule, bool ocr, const std::atomic<bool>& cancel,
                         WorkerPool& workers) {
    PreparedFile prepared;
    prepared.path = path;
    prepared.window = window;
    LoadControl control;
    control.cancel = &cancel;
    control.workers = &workers;
    control.ocr = ocr;
    if (control.Cancelled()) {
        prepared.outcome.cancelled = true;  // a stopped run reads no further file
        return prepared;
    }
    prepared.identity = StatFileIdentity(path);
    // Without a window the file is still read, so a file that cannot be read is reported.
    prepared.outcome = window ? ExtractFileRows(path, *window, control, rule)
                              : ReadInputFile(
                                    path, [](const std::string&, const std::string&) {}, control);
    return prepared;
}

RunFilesAhead::RunFilesAhead(WorkerPool& workers, std::vector<std::string> paths,
                             std::size_t filesAhead, StateLineRule rule, bool ocr)
    : m_shared(std::make_shared<Shared>(std::move(paths))),
      m_reading(&workers, m_shared->paths.size(), {filesAhead + 1},
                // Owns what it uses (the shared state, the pool the owner keeps longer), so
                // the reading can end without the window's thread waiting for it.
                [shared = m_shared, &workers, rule, ocr](std::size_t k, bool) {
                    std::optional<BlockWindow> window;
                    {
                        std::lock_guard lock(shared->windowLock);
                        window = shared->window;
                    }
                    return PrepareFile(shared->paths[k], window, rule, ocr, shared->cancel[k],
                                       workers);
                }) {
    m_reading.DoNotWaitOnStop();
}

RunFilesAhead::~RunFilesAhead() {
    CancelAfter(0);
}

void RunFilesAhead::SetWindow(std::optional<BlockWindow> window) {
    std::lock_guard lock(m_shared->windowLock);
    m_shared->window = window;
}

std::optional<PreparedFile> RunFilesAhead::TryTake(const std::function<void()>& ready) {
    return m_reading.TryTake(ready);
}

void RunFilesAhead::CancelAfter(int last) {
    for (std::size_t k = static_cast<std::size_t>(std::max(last, 0)); k < m_shared->cancel.size();
         ++k) {
        m_shared->cancel[k].store(true, std::memory_order_relaxed);
    }
}

}  // namespace tallistro
