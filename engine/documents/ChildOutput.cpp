/*
 * Runs a converter child through ChildProcess and drains its two pipes with poll until both close,
 * then reaps it and turns a signal or a non-zero exit into a LoadError. Between polls it checks
 * for a cancel, runs the caller's check and tests the deadline, so no single wait lasts longer
 * than kCancelPollMs. It also finds converter programs, either in $PATH or beside the running
 * executable. MemoryFile is a memfd that is filled at once or piece by piece and then rewound to
 * serve as a child's standard input.
 */
#include "ChildOutput.h"

#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "ChildProcess.h"

namespace tallistro {

namespace {

constexpr int kCancelPollMs = 50;  // how long a cancel may wait to be noticed
// Error output is appended only while the kept text is below this size, and each read appends
// whole, so the text can grow up to one 64 KiB buffer past it.
constexpr std::size_t kErrorTextKept = 16384;

// Reads the child's standard output into `output` and the start of its error output into
// `errors` until it closes both; throws LoadCancelled as soon as the load is stopped,
// LoadError when the time limit passes, and whatever `check` throws (called at least every
// kCancelPollMs).
void ReadChildOutputs(const ChildProcess& child, const ChildLimits& limits,
                      const LoadControl& control, const std::string& label,
                      const std::function<void(std::string_view)>& output,
                      const std::function<void()>& check, std::string& errors) {
    // The deadline is fixed once, so time spent inside the output callback counts toward the limit
    // too.
    const auto deadline = std::chrono::steady_clock::now() + limits.time;
    // A stream that has ended gets fd -1, which poll ignores; the loop ends when both are -1.
    pollfd fds[2] = {{child.OutputFd(), POLLIN, 0}, {child.ErrorFd(), POLLIN, 0}};
    // One buffer serves both streams, so the view handed to output is valid only during that call.
    std::vector<char> buffer(std::size_t{1} << 16);
    while (fds[0].fd >= 0 || fds[1].fd >= 0) {
        if (control.Cancelled()) {
            throw LoadCancelled(label + ": stopped");
        }
        if (check) {
            check();
        }
        // Truncated to whole milliseconds, so a deadline less than 1 ms away already counts as
        // passed.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            throw LoadError(label + ": the conversion took longer than " +
                            std::to_string(limits.time.count() / 1000) + " s and was stopped");
        }
        // With 30 ms left, poll waits 30 ms; with 5 s left, it waits 50 ms, so cancel and check
        // are seen again soon.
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
            // Each ready stream gets one read per round; a stream holding more data stays ready
            // and is read on the next poll. A hang-up with nothing left reads 0 and ends that
            // stream.
            const ssize_t got = ::read(fds[k].fd, buffer.data(), buffer.size());
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0) {
                fds[k].fd = -1;  // end of output (or an error: nothing more will come)
                continue;
            }
            const std::string_view read(buffer.data(), static_cast<std::size_t>(got));
            // If output throws, this function is left, and the ChildProcess destructor in
            // RunChildStreaming kills and reaps the child.
            if (k == 0) {
                output(read);
            } else if (errors.size() < kErrorTextKept) {
                errors.append(read);
            }
        }
    }
}

}  // namespace

// An empty PATH entry means the current folder: for PATH "/bin::/usr/bin" the tries are
// "/bin/NAME", "./NAME", "/usr/bin/NAME". Only a regular file this process may execute matches.
// Without PATH, a fixed list of folders is searched.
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
    // readlink adds no terminator, so the string is built from the returned length; a failure
    // leaves the program not found.
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
        return {};
    }
    const std::string exe(self, static_cast<std::size_t>(length));
    // The second candidate joins the build-defined relative path TALLISTRO_COMPANION_FROM_BIN to
    // this folder.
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

MemoryFile::~MemoryFile() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

int MemoryFile::Write(std::string_view bytes, const std::string& label) {
    Append(bytes, label);
    return Start(label);
}

void MemoryFile::Append(std::string_view bytes, const std::string& label) {
    if (m_fd < 0) {
        // Created on the first Append. MFD_CLOEXEC keeps it out of other children; a converter
        // still gets it as standard input because dup2 clears the flag on the copy.
        m_fd = ::memfd_create("tallistro-input", MFD_CLOEXEC);
        if (m_fd < 0) {
            throw LoadError(label + ": " + std::strerror(errno));
        }
    }
    std::size_t written = 0;
    while (written < bytes.size()) {
        // write may take only part of the bytes, so it is repeated until all are written or it
        // fails.
        const ssize_t got = ::write(m_fd, bytes.data() + written, bytes.size() - written);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw LoadError(label + ": " + std::strerror(errno));
        }
        written += static_cast<std::size_t>(got);
    }
    m_size += bytes.size();
}

int MemoryFile::Start(const std::string& label) {
    if (m_fd < 0) {
        Append({}, label);  // an empty file
    }
    // A child that reads it moves the offset it shares with this descriptor, so Start rewinds the
    // file before each handover.
    if (::lseek(m_fd, 0, SEEK_SET) != 0) {
        throw LoadError(label + ": " + std::strerror(errno));
    }
    return m_fd;
}

void RunChildStreaming(const std::string& program, const std::vector<std::string>& args,
                       int stdinFd, const ChildLimits& limits, const LoadControl& control,
                       const std::string& label,
                       const std::function<void(std::string_view)>& output,
                       const std::function<void()>& check,
                       const std::vector<std::string>& environment) {
    // Checked before the fork, so a load cancelled beforehand starts no child.
    if (control.Cancelled()) {
        throw LoadCancelled(label + ": stopped");
    }
    ChildProcess child(program, args, stdinFd, limits.memoryBytes, label, environment);
    std::string errors;
    ReadChildOutputs(child, limits, control, label, output, check, errors);
    // Both outputs are closed: the child has ended or is about to.
    const int status = child.Wait(label);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw LoadError(label + ": " + child.FailureReason(status, errors));
    }
}

}  // namespace tallistro
