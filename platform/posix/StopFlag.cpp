/*
 * Every method takes m_lock, so a stop, a change of tracking and a commit never interleave. The
 * mutex is recursive, so a commit callback may call Untrack on the same thread.
 */
#include "StopFlag.h"

#include <unistd.h>

namespace tallistro {

void StopFlag::Request() {
    const std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_requested.store(true, std::memory_order_release);
    // The unlink result is not checked, and the path is cleared either way, so a second Request
    // only sets the flag again.
    if (!m_temporaryPath.empty()) {
        ::unlink(m_temporaryPath.c_str());
        m_temporaryPath.clear();
    }
}

bool StopFlag::Track(const std::string& temporaryPath) {
    const std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (Requested()) {
        return false;
    }
    m_temporaryPath = temporaryPath;
    return true;
}

void StopFlag::Untrack() {
    const std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_temporaryPath.clear();
}

bool StopFlag::CommitUnlessStopped(const std::function<bool()>& commit) {
    const std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (Requested()) {
        return false;
    }
    const bool committed = commit();
    if (committed) {
        m_temporaryPath.clear();  // it is the target now
    }
    return committed;
}

}  // namespace tallistro
