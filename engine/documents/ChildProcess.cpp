/*
 * Starts a converter with fork and execve. Its standard input is a given file or a pipe, and its
 * standard output and error go to pipes whose read ends the parent keeps. argv and envp are built
 * before the fork because the child may then make only async-signal-safe calls. Before exec, the
 * child sets a death signal, clears its signal mask, resets SIGPIPE and applies RLIMIT_AS. The
 * destructor kills and reaps the child unless Wait has already reaped it, and FailureReason turns
 * a wait status and the child's error text into a message.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "FileBytes.h"

namespace tallistro {

namespace {

void ClosePipe(int ends[2]) {
    for (int k = 0; k < 2; ++k) {
        if (ends[k] >= 0) {
            ::close(ends[k]);
        }
    }
}

// Between fork and exec only async-signal-safe calls are allowed: everything the child
// needs is prepared before the fork.
[[noreturn]] void ExecChild(const char* program, char* const* argv, char* const* envp, int in,
                            int out, int err, rlim_t memory, pid_t parent) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the parent ended before prctl took effect, the child has already been reparented and
    // would get no death signal, so it leaves at once.
    if (::getppid() != parent) {
        ::_exit(127);
    }
    // Exit status 127 with no error output is what FailureReason reports as "cannot run".
    if (::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) {
        ::_exit(127);
    }
    // The signal mask and ignored signals carry across fork and exec, so they are reset and the
    // converter starts with defaults.
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::signal(SIGPIPE, SIG_DFL);
    // Soft and hard limits are equal, so the converter cannot raise its own.
    const rlimit limit{memory, memory};
    ::setrlimit(RLIMIT_AS, &limit);
    ::execve(program, argv, envp);
    ::_exit(127);
}

std::string LastLine(const std::string& text) {
    // Trailing blanks and line breaks are skipped first: "warn\nbad input\n" gives "bad input",
    // and text of only whitespace gives "".
    const std::size_t end = text.find_last_not_of("\r\n \t");
    if (end == std::string::npos) {
        return {};
    }
    const std::size_t newline = text.find_last_of('\n', end);
    const std::size_t start = newline == std::string::npos ? 0 : newline + 1;
    return text.substr(start, end + 1 - start);
}

// This process's environment with `over` set over it: an entry of `over` replaces the one of
// the same name. The pointers are into `over` and the process's own environment.
std::vector<char*> ChildEnvironment(const std::vector<std::string>& over) {
    std::vector<char*> envp;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view inherited(*entry);
        // The compared name keeps its '=', so an entry "LANG=C" in `over` replaces LANG but not
        // LANGUAGE.
        const std::string_view name = inherited.substr(0, inherited.find('=') + 1);
        const bool replaced = std::any_of(over.begin(), over.end(), [&](const std::string& set) {
            return std::string_view(set).substr(0, set.find('=') + 1) == name;
        });
        if (!replaced) {
            envp.push_back(*entry);
        }
    }
    for (const std::string& set : over) {
        envp.push_back(const_cast<char*>(set.c_str()));
    }
    // execve needs the array ended by a null pointer.
    envp.push_back(nullptr);
    return envp;
}

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           int stdinFd, std::uint64_t memoryBytes, const std::string& label,
                           const std::vector<std::string>& environment)
    : m_program(program), m_memoryBytes(memoryBytes) {
    std::vector<char*> argv;
    // argv[0] is the full path; the pointers are into the caller's strings, which outlive the
    // exec.
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    const std::vector<char*> envp = ChildEnvironment(environment);
    int in[2] = {-1, -1};
    int out[2] = {-1, -1};
    int err[2] = {-1, -1};
    // With stdinFd given, no input pipe is made and both ends stay -1. O_CLOEXEC closes the
    // child's copies of unused pipe ends at exec; the dup2 copies onto 0 to 2 lack the flag and
    // stay open.
    if ((stdinFd < 0 && ::pipe2(in, O_CLOEXEC) != 0) || ::pipe2(out, O_CLOEXEC) != 0 ||
        ::pipe2(err, O_CLOEXEC) != 0) {
        // errno is saved before the close calls in ClosePipe can change it.
        const int failure = errno;
        ClosePipe(in);
        ClosePipe(out);
        ClosePipe(err);
        throw LoadError(label + ": cannot start a converter: " + std::strerror(failure));
    }
    const pid_t parent = ::getpid();
    m_pid = ::fork();
    if (m_pid == 0) {
        ExecChild(program.c_str(), argv.data(), envp.data(), stdinFd >= 0 ? stdinFd : in[0], out[1],
                  err[1], static_cast<rlim_t>(memoryBytes), parent);
    }
    const int failure = errno;
    // The parent drops the child's ends, so end-of-file reaches out and err once the child has
    // exited.
    for (int fd : {in[0], out[1], err[1]}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    m_input = in[1];
    m_output = out[0];
    m_errors = err[0];
    // The descriptors are closed here because the destructor does not run when a constructor
    // throws.
    if (m_pid < 0) {
        m_reaped = true;
        CloseInput();
        ::close(m_output);
        ::close(m_errors);
        throw LoadError(label + ": cannot start " + program + ": " + std::strerror(failure));
    }
}

ChildProcess::~ChildProcess() {
    if (!m_reaped) {
        int status = 0;
        ::kill(m_pid, SIGKILL);
        // SIGKILL cannot be caught, and waitpid is retried after EINTR, so the child is reaped
        // before its pipes close.
        while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    CloseInput();
    ::close(m_output);
    ::close(m_errors);
}

void ChildProcess::CloseInput() {
    if (m_input >= 0) {
        ::close(m_input);
        m_input = -1;
    }
}

int ChildProcess::Wait(const std::string& label) {
    int status = 0;
    // On an error other than EINTR, m_reaped stays false, so the destructor still kills and waits.
    while (::waitpid(m_pid, &status, 0) < 0) {
        if (errno != EINTR) {
            throw LoadError(label + ": " + std::strerror(errno));
        }
    }
    m_reaped = true;
    return status;
}

std::string ChildProcess::FailureReason(int status, const std::string& errors) const {
    std::string reason;
    // With a memoryBytes of 2 GiB the message reads "... ended on signal 9 (... than the 2048 MB
    // allowed)".
    if (WIFSIGNALED(status)) {
        reason = "the converter " + m_program + " ended on signal " +
                 std::to_string(WTERMSIG(status)) +
                 " (a damaged file, or more memory needed than the " +
                 std::to_string(m_memoryBytes >> 20) + " MB allowed)";
    } else if (WEXITSTATUS(status) == 127 && errors.empty()) {
        reason = "cannot run " + m_program;
    } else {
        // Names only the program's file name: "/usr/bin/conv" with status 2 gives "conv failed
        // (exit status 2)".
        reason = m_program.substr(m_program.rfind('/') + 1) + " failed (exit status " +
                 std::to_string(WEXITSTATUS(status)) + ")";
    }
    const std::string said = LastLine(errors);
    if (!said.empty()) {
        reason += ": " + said;
    }
    return reason;
}

}  // namespace tallistro
