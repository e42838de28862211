#include "PdfConverter.h"

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <vector>

#include "ChildOutput.h"
#include "ChildProcess.h"
#include "PdfFrames.h"

namespace tallistro {

namespace {

constexpr int kCancelPollMs = 50;  // how long a cancel may wait to be noticed
constexpr std::size_t kChunkBytes = std::size_t{1} << 16;
constexpr std::size_t kErrorTextKept = 16384;  // the end of the converter's error output
constexpr std::uint64_t kTrustedAnswerBytes = std::uint64_t{64} << 20;

std::mutex g_programLock;
std::string g_testProgram;  // guarded by g_programLock

void CloseIfOpen(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

// The converter's answer as it comes: a header, then the body and the end marker.
class Answer {
public:
    // Takes what came; false when it cannot be an answer (a garbled header, bytes past the
    // end marker, or no end marker where it belongs).
    bool Take(std::string_view bytes) {
        m_bytes.append(bytes);
        if (m_bodyStart == 0) {
            const std::size_t newline = m_bytes.find('\n');
            if (newline == std::string::npos) {
                return m_bytes.size() <= pdf_frames::kLongestHeader;
            }
            std::string_view kind;
            if (!pdf_frames::ParseHeader(std::string_view(m_bytes).substr(0, newline), kind,
                                         m_size) ||
                (kind != pdf_frames::kText && kind != pdf_frames::kFailed)) {
                return false;
            }
            m_read = kind == pdf_frames::kText;
            m_bodyStart = newline + 1;
            // A size said in a header is a claim, even our converter's: room is made for a
            // usual text ahead, and the rest grows as it comes.
            m_bytes.reserve(m_bodyStart + std::min<std::uint64_t>(m_size, kTrustedAnswerBytes) +
                            pdf_frames::kEnd.size());
        }
        const std::size_t whole = m_bodyStart + m_size + pdf_frames::kEnd.size();
        return m_bytes.size() < whole ||
               (m_bytes.size() == whole &&
                std::string_view(m_bytes).substr(m_bodyStart + m_size) == pdf_frames::kEnd);
    }
    bool Whole() const {
        return m_bodyStart > 0 && m_bytes.size() == m_bodyStart + m_size + pdf_frames::kEnd.size();
    }
    bool Read() const { return m_read; }  // the text, not why there is none
    std::string TakeBody() {
        m_bytes.resize(m_bodyStart + m_size);
        m_bytes.erase(0, m_bodyStart);
        return std::move(m_bytes);
    }

private:
    std::string m_bytes;
    std::size_t m_bodyStart = 0;  // 0 until the header has come
    std::uint64_t m_size = 0;
    bool m_read = false;
};

// The process ids of the converters running, kept so that they are ended and reaped when the
// program exits. A converter ends with the thread that started it, but the shared pool's
// threads never end: without this its converters would be killed only by the kernel as the
// program goes, and their processor time never counted as the program's own.
class RunningConverters {
public:
    static RunningConverters& Instance() {
        static RunningConverters running;  // its end, at exit, comes after main's converter's
        return running;
    }
    ~RunningConverters() {
        const std::lock_guard<std::mutex> lock(m_lock);
        for (const pid_t pid : m_pids) {
            ::kill(pid, SIGKILL);
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }
        m_pids.clear();
    }
    void Add(pid_t pid) {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_pids.push_back(pid);
    }
    void Remove(pid_t pid) {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_pids.erase(std::remove(m_pids.begin(), m_pids.end(), pid), m_pids.end());
    }

private:
    std::mutex m_lock;
    std::vector<pid_t> m_pids;  // guarded by m_lock
};

std::string ConverterName(const std::string& program) {
    return program.substr(program.rfind('/') + 1);
}

}  // namespace

// The bytes of one request as the socket takes them: the header, then the PDF's bytes from
// memory, or from the file a chunk at a time so a big PDF is never held here whole.
class PdfConverter::Request {
public:
    Request(std::uint64_t size, std::string_view bytes, int fd)
        : m_header(pdf_frames::Header(pdf_frames::kRequest, size)),
          m_bytes(bytes),
          m_fd(fd),
          m_fileLeft(fd >= 0 ? size : 0) {}

    // What is still to send now (refilled from the file); empty when the whole is sent.
    std::string_view Pending(const std::string& label) {
        if (m_headerSent < m_header.size()) {
            return std::string_view(m_header).substr(m_headerSent);
        }
        if (m_fd < 0 || m_chunkSent < m_chunk.size()) {
            return m_fd < 0 ? m_bytes : std::string_view(m_chunk).substr(m_chunkSent);
        }
        if (m_fileLeft == 0) {
            return {};
        }
        m_chunk.resize(static_cast<std::size_t>(std::min<std::uint64_t>(m_fileLeft, kChunkBytes)));
        ssize_t got = 0;
        while ((got = ::read(m_fd, m_chunk.data(), m_chunk.size())) < 0 && errno == EINTR) {
        }
        if (got <= 0) {
            throw LoadError(got == 0 ? label + ": the file grew shorter while it was read"
                                     : DescribeSystemError(label, errno));
        }
        m_chunk.resize(static_cast<std::size_t>(got));
        m_chunkSent = 0;
        m_fileLeft -= static_cast<std::uint64_t>(got);
        return m_chunk;
    }
    void Sent(std::size_t count) {
        if (m_headerSent < m_header.size()) {
            m_headerSent += count;
        } else if (m_fd < 0) {
            m_bytes.remove_prefix(count);
        } else {
            m_chunkSent += count;
        }
    }

private:
    std::string m_header;
    std::size_t m_headerSent = 0;
    std::string_view m_bytes;  // from memory: what is left to send
    int m_fd;                  // from a file (or -1)
    std::uint64_t m_fileLeft;
    std::string m_chunk;
    std::size_t m_chunkSent = 0;
};

namespace {

// Sends what the socket takes now. False once the whole request is sent, or when the
// converter takes no more (it has died: the end of its answer says why).
bool SendWhatFits(PdfConverter::Request& request, int socket, const std::string& label) {
    while (true) {
        const std::string_view pending = request.Pending(label);
        if (pending.empty()) {
            return false;
        }
        const ssize_t sent =
            ::send(socket, pending.data(), pending.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno == EAGAIN || errno == EWOULDBLOCK;
        }
        request.Sent(static_cast<std::size_t>(sent));
    }
}

}  // namespace

PdfConverter::PdfConverter() = default;

PdfConverter::~PdfConverter() {
    Kill();
}

pid_t PdfConverter::Pid() const {
    return m_child != nullptr ? m_child->pid() : 0;
}

void PdfConverter::Kill() {
    if (m_child != nullptr) {
        RunningConverters::Instance().Remove(m_child->pid());
    }
    m_child.reset();  // kills and reaps it
    CloseIfOpen(m_requests);
}

std::string PdfConverter::ConvertFile(const std::string& program, int fd, std::uint64_t size,
                                      const LoadControl& control, const std::string& label) {
    Request request(size, {}, fd);
    return Convert(program, request, control, label);
}

std::string PdfConverter::ConvertBytes(const std::string& program, std::string_view bytes,
                                       const LoadControl& control, const std::string& label) {
    Request request(bytes.size(), bytes, -1);
    return Convert(program, request, control, label);
}

void PdfConverter::StartIfNeeded(const std::string& program, const ChildLimits& limits,
                                 const std::string& label) {
    if (m_child != nullptr) {
        // An idle converter has nothing to say: output, or its end, means it has died.
        pollfd output{m_child->OutputFd(), POLLIN, 0};
        if (program == m_program && limits.memoryBytes == m_memoryBytes &&
            ::poll(&output, 1, 0) == 0) {
            return;
        }
        Kill();
    }
    int ends[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        throw LoadError(label + ": cannot start a converter: " + std::strerror(errno));
    }
    m_requests = ends[0];
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } theirs{ends[1]};  // the converter holds its own copy as its standard input
    try {
        m_child = std::make_unique<ChildProcess>(program, std::vector<std::string>{}, ends[1],
                                                 limits.memoryBytes, label);
    } catch (const LoadError&) {
        CloseIfOpen(m_requests);
        throw;
    }
    RunningConverters::Instance().Add(m_child->pid());
    m_program = program;
    m_memoryBytes = limits.memoryBytes;
}

// The converter closed its output without a whole answer: it has ended (a crash, memory run
// out, a fault). Reads what else it says until it closes its error output, reaps it, and
// fails the document quoting it. One that keeps its error output open longer than a cancel
// may wait is killed first.
void PdfConverter::FailAfterItEnds(std::string& errors, const std::string& label) {
    std::vector<char> buffer(kChunkBytes);
    pollfd error{m_child->ErrorFd(), POLLIN, 0};
    while (true) {
        if (::poll(&error, 1, kCancelPollMs) <= 0) {
            ::kill(m_child->pid(), SIGKILL);
            break;
        }
        const ssize_t got = ::read(error.fd, buffer.data(), buffer.size());
        if (got <= 0) {
            break;
        }
        errors.append(buffer.data(), static_cast<std::size_t>(got));
    }
    const int status = m_child->Wait(label);
    const std::string reason = m_child->FailureReason(status, errors);
    Kill();
    throw LoadError(label + ": " + reason);
}

std::string PdfConverter::Convert(const std::string& program, Request& request,
                                  const LoadControl& control, const std::string& label) {
    if (control.Cancelled()) {
        throw LoadCancelled(label + ": stopped");
    }
    StartIfNeeded(program, control.pdf, label);
    // Left midway (stopped, out of time, dead, a read of the file failed), the converter is
    // in no state to take the next request.
    struct KillUnlessAnswered {
        PdfConverter& converter;
        bool answered = false;
        ~KillUnlessAnswered() {
            if (!answered) {
                converter.Kill();
            }
        }
    } killer{*this};
    const auto deadline = std::chrono::steady_clock::now() + control.pdf.time;
    Answer answer;
    std::string errors;
    std::vector<char> buffer(kChunkBytes);
    bool sending = true;
    bool errorsOpen = true;
    while (!answer.Whole()) {
        if (control.Cancelled()) {
            throw LoadCancelled(label + ": stopped");
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            throw LoadError(label + ": the conversion took longer than " +
                            std::to_string(control.pdf.time.count() / 1000) + " s and was stopped");
        }
        pollfd fds[3] = {{m_child->OutputFd(), POLLIN, 0},
                         {errorsOpen ? m_child->ErrorFd() : -1, POLLIN, 0},
                         {sending ? m_requests : -1, POLLOUT, 0}};
        const int wait =
            static_cast<int>(std::min<std::chrono::milliseconds::rep>(left.count(), kCancelPollMs));
        if (::poll(fds, 3, wait) < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw LoadError(label + ": " + std::strerror(errno));
        }
        if (fds[2].revents != 0) {
            sending = SendWhatFits(request, m_requests, label);
        }
        if (fds[1].revents != 0) {
            const ssize_t got = ::read(fds[1].fd, buffer.data(), buffer.size());
            errorsOpen = got != 0;
            if (got > 0) {
                errors.append(buffer.data(), static_cast<std::size_t>(got));
                if (errors.size() > 2 * kErrorTextKept) {
                    errors.erase(0, errors.size() - kErrorTextKept);
                }
            }
        }
        if (fds[0].revents != 0) {
            const ssize_t got = ::read(fds[0].fd, buffer.data(), buffer.size());
            if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) {
                FailAfterItEnds(errors, label);
            }
            if (got > 0 && !answer.Take({buffer.data(), static_cast<std::size_t>(got)})) {
                throw LoadError(label + ": " + ConverterName(program) +
                                " gave an answer that is not one");
            }
        }
    }
    killer.answered = true;
    if (!answer.Read()) {
        throw LoadError(label + ": " + ConverterName(program) +
                        " cannot read it: " + answer.TakeBody());
    }
    return answer.TakeBody();
}

PdfConverter& ThisThreadsPdfConverter() {
    thread_local PdfConverter converter;
    return converter;
}

std::string PdfConverterProgram() {
    {
        const std::lock_guard<std::mutex> lock(g_programLock);
        if (!g_testProgram.empty()) {
            return ::access(g_testProgram.c_str(), X_OK) == 0 ? g_testProgram : std::string();
        }
    }
    return FindCompanionProgram("tallistro-pdf");
}

void UsePdfConverterProgram(std::string program) {
    const std::lock_guard<std::mutex> lock(g_programLock);
    g_testProgram = std::move(program);
}

}  // namespace tallistro
