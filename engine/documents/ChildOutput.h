#pragma once
// Runs a converter as a child process (ChildProcess.h) for one input and streams what it
// writes. A child keeps a malformed input from taking this process down, and can be stopped:
// it gets a time limit and an address-space limit, and is killed when the load is cancelled.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "LoadControl.h"

namespace tallistro {

// The full path of an executable `name` in $PATH, or empty when there is none.
std::string FindProgramInPath(std::string_view name);

// The full path of `name`, one of the converter programs built with this project, or empty
// when it is missing. They are installed in the window program's folder, and the build tree
// holds every program in one folder: they are looked for beside the running executable,
// then in the installed folder seen from an installed command (bin/../libexec/tallistro).
// Never looked up in $PATH: what runs on every archive is ours.
std::string FindCompanionProgram(std::string_view name);

// An in-memory file (memfd) holding bytes for a child's standard input: no temporary file
// to clean up, nothing left behind by a killed child. Closed with the object.
class MemoryFile {
public:
    MemoryFile() = default;
    ~MemoryFile();
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;
    // Writes the bytes and returns the file, positioned at its start. Throws LoadError
    // naming label.
    int Write(std::string_view bytes, const std::string& label);
    // For a file written a piece at a time: Append adds bytes after those written so far,
    // and Start returns the file positioned at its start. Throw LoadError naming label.
    void Append(std::string_view bytes, const std::string& label);
    int Start(const std::string& label);
    std::uint64_t Size() const { return m_size; }

private:
    int m_fd = -1;
    std::uint64_t m_size = 0;  // bytes appended
};

// Runs `program` (a full path) with `args` (argv[1] on), its standard input read from
// stdinFd (an open file), and hands its standard output to `output` as it
// comes. Calls `check` (when given) at least every 50 ms while the child runs, so a limit of
// the caller's own (an archive's time) ends the child by throwing. Throws LoadError("LABEL:
// reason") when the child runs out of time, dies on a signal or exits with a non-zero status
// (the reason quotes its last line of error output), and LoadCancelled when control.cancel
// is set; in both the child is killed and reaped first. `environment` is set over this
// process's environment for the child (ChildProcess.h).
void RunChildStreaming(const std::string& program, const std::vector<std::string>& args,
                       int stdinFd, const ChildLimits& limits, const LoadControl& control,
                       const std::string& label,
                       const std::function<void(std::string_view)>& output,
                       const std::function<void()>& check,
                       const std::vector<std::string>& environment = {});

}  // namespace tallistro
