#pragma once
// One child process of a converter: started from an argument list (never through a shell)
// under an address-space limit (RLIMIT_AS), its standard output and error output read from
// pipes, and killed and reaped on every way out, so no converter outlives its owner. A child
// also dies with the thread that started it (PR_SET_PDEATHSIG), so even a program ended at
// once leaves none behind. Owned by one thread at a time.

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tallistro {

class ChildProcess {
public:
    // Starts `program` (a full path) with `args` (argv[1] on). Its standard input is stdinFd,
    // or, when stdinFd < 0, a pipe whose write end is InputFd(). It inherits this process's
    // environment with `environment` ("NAME=VALUE" each) set over it. Throws LoadError
    // naming `label` when it cannot be started.
    ChildProcess(const std::string& program, const std::vector<std::string>& args, int stdinFd,
                 std::uint64_t memoryBytes, const std::string& label,
                 const std::vector<std::string>& environment = {});
    ~ChildProcess();  // kills and reaps the child unless Wait() has reaped it
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return m_pid; }
    int InputFd() const { return m_input; }  // -1 unless the input is a pipe
    int OutputFd() const { return m_output; }
    int ErrorFd() const { return m_errors; }
    // Closes the input pipe: the child sees the end of its input.
    void CloseInput();

    // Waits for the child to end and returns its wait status. Throws LoadError naming label.
    int Wait(const std::string& label);

    // Why a child that did not exit with status 0 failed, quoting its last line of errors.
    std::string FailureReason(int status, const std::string& errors) const;

private:
    std::string m_program;
    std::uint64_t m_memoryBytes;
    pid_t m_pid = -1;
    int m_input = -1;
    int m_output = -1;
    int m_errors = -1;
    bool m_reaped = false;
};

}  // namespace tallistro
