/*
 * Keeps a fixed table of slots holding temporary files' paths; on SIGINT or SIGTERM the handler
 * unlinks each ready slot's path, then re-raises the signal with its default action. A slot moves
 * from free to claimed by compare-exchange, so two threads never take the same one. It becomes
 * ready only after its path is fully copied and returns to free on Forget, so the handler never
 * reads a half-copied path.
 */
#include "TemporaryFileCleanup.h"

#include <unistd.h>
#include <climits>
#include <csignal>

#include <array>
#include <atomic>
#include <cstring>
#include <mutex>

namespace tallistro {

namespace {

enum SlotState : int { kFree, kClaimed, kReady };

struct Slot {
    std::atomic<int> state{kFree};
    char path[PATH_MAX + 1] = {};
};

// Enough for every save and export that may run at once, with room to spare.
std::array<Slot, 32> g_slots;

void RemoveAndDie(int signalNumber) {
    for (Slot& slot : g_slots) {
        if (slot.state.load() == kReady) {
            ::unlink(slot.path);
        }
    }
    // SA_RESETHAND has already restored the default action; setting SIG_DFL again and raising ends
    // the program with the same signal.
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
}

void InstallHandlersOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (int signalNumber : {SIGINT, SIGTERM}) {
            struct sigaction current {};
            if (::sigaction(signalNumber, nullptr, &current) != 0 ||
                current.sa_handler != SIG_DFL) {
                continue;  // someone else handles it (or ignores it); leave that alone
            }
            struct sigaction action {};
            action.sa_handler = RemoveAndDie;
            sigemptyset(&action.sa_mask);
            action.sa_flags = static_cast<int>(SA_RESETHAND);
            ::sigaction(signalNumber, &action, nullptr);
        }
    });
}

}  // namespace

int TemporaryFileCleanup::Remember(const std::string& path) {
    // The buffer holds PATH_MAX characters plus the terminating zero, so a longer path is refused.
    if (path.size() > PATH_MAX) {
        return -1;
    }
    InstallHandlersOnce();
    for (std::size_t i = 0; i < g_slots.size(); ++i) {
        int expected = kFree;
        if (g_slots[i].state.compare_exchange_strong(expected, kClaimed)) {
            std::memcpy(g_slots[i].path, path.c_str(), path.size() + 1);
            g_slots[i].state.store(kReady);
            return static_cast<int>(i);
        }
    }
    return -1;
}

void TemporaryFileCleanup::Forget(int slot) {
    if (slot >= 0 && static_cast<std::size_t>(slot) < g_slots.size()) {
        g_slots[static_cast<std::size_t>(slot)].state.store(kFree);
    }
}

}  // namespace tallistro
