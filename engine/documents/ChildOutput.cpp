#include "ChildOutput.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace tallistro {

namespace {

constexpr int kCancelPollMs = 50;  // how long a cancel may wait to be noticed
constexpr std::size_t kErrorTextKept = 16384;

class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd() { Close(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    void Reset(int fd) {
        Close();
        m_fd = fd;
    }
    void Close() {
        if (m_fd >= 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }

private:
    int m_fd = -1;
};

struct Pipe {
    Fd read;
    Fd write;
};

void OpenPipe(Pipe& pipe, const std::string& label) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        throw LoadError(label + ": cannot start a converter: " + std::strerror(errno));
    }
    pipe.read.Reset(ends[0]);
    pipe.write.Reset(ends[1]);
}

// Between fork and exec only async-signal-safe calls are allowed: everything the child
// needs is prepared before the fork.
[[noreturn]] void ExecChild(const char* program, char* const* argv, int in, int out, int err,
                            rlim_t memory, pid_t parent) {
    // Killed with the thread that waits for it, so even a program ended at once (a closed
    // window) leaves no converter behind.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) {
        ::_exit(127);
    }
    if (::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) {
        ::_exit(127);
    }
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::signal(SIGPIPE, SIG_DFL);
    const rlimit limit{memory, memory};
    ::setrlimit(RLIMIT_AS, &limit);
    ::execv(program, argv);
    ::_exit(127);
}

std::string LastLine(const std::string& text) {
    std::size_t end = text.find_last_not_of("\r\n \t");
    if (end == std::string::npos) {
        return {};
    }
    const std::size_t start = text.find_last_of('\n', end);
    return text.substr(start == std::string::npos ? 0 : start + 1,
                       end + 1 - (start == std::string::npos ? 0 : start + 1));
}

// Starts `program` with its standard input from stdinFd and its outputs into the pipes,
// whose write ends the parent then closes, so their read ends see the child's end.
pid_t StartChild(const std::string& program, const std::vector<std::string>& args, int stdinFd,
                 const ChildLimits& limits, Pipe& out, Pipe& err, const std::string& label) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    const auto memory = static_cast<rlim_t>(limits.memoryBytes);
    const pid_t parent = ::getpid();

    const pid_t pid = ::fork();
    if (pid < 0) {
        throw LoadError(label + ": cannot start " + program + ": " + std::strerror(errno));
    }
    if (pid == 0) {
        ExecChild(program.c_str(), argv.data(), stdinFd, out.write.get(), err.write.get(), memory,
                  parent);
    }
    out.write.Close();
    err.write.Close();
    return pid;
}

// Kills and reaps the child on every way out, so no converter outlives its load.
class ChildReaper {
public:
    explicit ChildReaper(pid_t pid) : m_pid(pid) {}
    ~ChildReaper() {
        if (!m_reaped) {
            int status = 0;
            ::kill(m_pid, SIGKILL);
            while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
            }
        }
    }
    ChildReaper(const ChildReaper&) = delete;
    ChildReaper& operator=(const ChildReaper&) = delete;

    // The child's wait status, once it has ended.
    int Wait(const std::string& label) {
        int status = 0;
        while (::waitpid(m_pid, &status, 0) < 0) {
            if (errno != EINTR) {
                throw LoadError(label + ": " + std::strerror(errno));
            }
        }
        m_reaped = true;
        return status;
    }

private:
    pid_t m_pid;
    bool m_reaped = false;
};

// Reads the child's standard output into `output` and the start of its error output into
// `errors` until it closes both; throws LoadCancelled as soon as the load is stopped and
// LoadError when the time limit passes.
void ReadChildOutputs(int outFd, int errFd, const ChildLimits& limits, const LoadControl& control,
                      const std::string& label, std::string& output, std::string& errors) {
    const auto deadline = std::chrono::steady_clock::now() + limits.time;
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    char buffer[65536];
    while (fds[0].fd >= 0 || fds[1].fd >= 0) {
        if (control.Cancelled()) {
            throw LoadCancelled(label + ": stopped");
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            throw LoadError(label + ": the conversion took longer than " +
                            std::to_string(limits.time.count() / 1000) + " s and was stopped");
        }
        const int wait =
            static_cast<int>(std::min<std::chrono::milliseconds::rep>(left.count(), kCancelPollMs));
        const int ready = ::poll(fds, 2, wait);
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw LoadError(label + ": " + std::strerror(errno));
        }
        for (int k = 0; k < 2; ++k) {
            if (fds[k].fd < 0 || fds[k].revents == 0) {
                continue;
            }
            const ssize_t got = ::read(fds[k].fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0) {
                fds[k].fd = -1;  // end of output (or an error: nothing more will come)
                continue;
            }
            if (k == 0) {
                output.append(buffer, static_cast<std::size_t>(got));
            } else if (errors.size() < kErrorTextKept) {
                errors.append(buffer, static_cast<std::size_t>(got));
            }
        }
    }
}

// Why a child that did not exit with status 0 failed, quoting its last line of errors.
std::string FailureReason(const std::string& program, int status, const std::string& errors,
                          const ChildLimits& limits) {
    std::string reason;
    if (WIFSIGNALED(status)) {
        reason = "the converter " + program + " ended on signal " +
                 std::to_string(WTERMSIG(status)) +
                 " (a damaged file, or more memory needed than the " +
                 std::to_string(limits.memoryBytes >> 20) + " MB allowed)";
    } else if (WEXITSTATUS(status) == 127 && errors.empty()) {
        reason = "cannot run " + program;
    } else {
        reason = program.substr(program.rfind('/') + 1) + " failed (exit status " +
                 std::to_string(WEXITSTATUS(status)) + ")";
    }
    const std::string said = LastLine(errors);
    if (!said.empty()) {
        reason += ": " + said;
    }
    return reason;
}

}  // namespace

std::string FindProgramInPath(std::string_view name) {
    const char* path = std::getenv("PATH");
    std::string_view folders = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    while (true) {
        const std::size_t colon = folders.find(':');
        std::string folder(folders.substr(0, colon));
        if (folder.empty()) {
            folder = ".";
        }
        std::string candidate = folder + "/" + std::string(name);
        struct stat info {};
        if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            ::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        if (colon == std::string_view::npos) {
            return {};
        }
        folders.remove_prefix(colon + 1);
    }
}

std::string FindCompanionProgram(std::string_view name) {
    char self[4096];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
        return {};
    }
    const std::string exe(self, static_cast<std::size_t>(length));
    const std::string folder = exe.substr(0, exe.rfind('/'));
    for (const std::string& candidate :
         {folder + "/" + std::string(name),
          folder + "/" TALLISTRO_COMPANION_FROM_BIN "/" + std::string(name)}) {
        struct stat info {};
        if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            ::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return {};
}

std::string RunChildForOutput(const std::string& program, const std::vector<std::string>& args,
                              int stdinFd, const ChildLimits& limits, const LoadControl& control,
                              const std::string& label) {
    if (control.Cancelled()) {
        throw LoadCancelled(label + ": stopped");
    }
    Fd devNull;
    if (stdinFd < 0) {
        devNull.Reset(::open("/dev/null", O_RDONLY | O_CLOEXEC));
        stdinFd = devNull.get();
    }
    Pipe out;
    Pipe err;
    OpenPipe(out, label);
    OpenPipe(err, label);
    ChildReaper child(StartChild(program, args, stdinFd, limits, out, err, label));
    std::string output;
    std::string errors;
    ReadChildOutputs(out.read.get(), err.read.get(), limits, control, label, output, errors);
    // Both outputs are closed: the child has ended or is about to.
    const int status = child.Wait(label);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        return output;
    }
    throw LoadError(label + ": " + FailureReason(program, status, errors, limits));
}

}  // namespace tallistro
