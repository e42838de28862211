#pragma once
// Removes half-written temporary files when the program is stopped by SIGINT or SIGTERM,
// so an interrupted save leaves nothing behind. Files are registered while they exist;
// the signal handler, installed with the first registration where the signal still has
// its default action, unlinks every registered file and then dies of the same signal.
//
// Registration is lock-free (a fixed table of slots), so the handler may run at any time.

#include <string>

namespace tallistro {

class TemporaryFileCleanup {
public:
    // Returns the slot to pass to Forget, or -1 when the table is full (the file is then
    // not cleaned up on a signal, which costs a stray file and nothing else).
    static int Remember(const std::string& path);
    static void Forget(int slot);
};

}  // namespace tallistro
