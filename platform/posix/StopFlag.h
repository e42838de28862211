#pragma once
// A stop shared between the thread doing long work and the thread that may stop it (the
// window's, on Esc, "Stop Extracting" or a close). Work polls Requested() between steps.
//
// For a save it also owns the last word on the file: the AtomicFile being written tracks its
// temporary file here, and Request() removes that file at once, so a close that ends the
// program right after leaves nothing behind; a commit (the rename over the target) runs
// under the same lock, so after Request() returns the target can no longer be replaced.
//
// Threading: any thread; m_lock guards m_temporaryPath and orders commits against stops.

#include <atomic>
#include <functional>
#include <mutex>
#include <string>

namespace tallistro {

class StopFlag {
public:
    // Idempotent. Removes the tracked temporary file, if any, before returning.
    void Request();
    bool Requested() const { return m_requested.load(std::memory_order_acquire); }

    // A writer's side. Track returns false (and tracks nothing) when a stop came first.
    bool Track(const std::string& temporaryPath);
    void Untrack();
    // Runs commit under the lock unless a stop came first; false without running it then.
    // A successful commit ends the tracking (the file is the target now).
    bool CommitUnlessStopped(const std::function<bool()>& commit);

private:
    std::atomic<bool> m_requested{false};
    std::recursive_mutex m_lock;  // a commit may untrack its own file while holding it
    std::string m_temporaryPath;  // guarded by m_lock
};

}  // namespace tallistro
