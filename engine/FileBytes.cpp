#include "FileBytes.h"

#include "SystemFileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

namespace tallistro {

namespace {

// Closes the descriptor on every path out of ReadFileBytes.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// What one thread keeps for its next read; bigger strings are freed as usual.
constexpr std::size_t kKeptReadBufferBytes = 16u << 20;

// The string handed back for this thread's next read. Its size, not only its capacity, is
// kept: growing a string's size writes zeros, so the next read then zero-fills only what it
// needs beyond the last file's length.
thread_local std::string t_nextReadBuffer;

}  // namespace

void ReuseForNextRead(std::string&& finished) noexcept {
    if (finished.capacity() <= kKeptReadBufferBytes &&
        finished.capacity() > t_nextReadBuffer.capacity()) {
        t_nextReadBuffer.swap(finished);
    }
}

std::string DescribeSystemError(const std::string& path, int error) {
    return path + ": " + std::strerror(error);
}

std::string DescribeOutOfMemory(const std::string& path) {
    return path + ": not enough memory";
}

std::string DescribeNotRegularFile(const std::string& path) {
    return path + ": not a regular file";
}

std::string ReadFileBytes(const std::string& path) try {
    // Not blocking on open: a FIFO without a writer would wait here for ever. Only regular
    // files are read; pipes, devices and the kernel's pseudo files may never end.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0) {
        throw LoadError(DescribeSystemError(path, errno));
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) {
        throw LoadError(DescribeSystemError(path, errno));
    }
    if (S_ISDIR(info.st_mode)) {
        throw LoadError(DescribeSystemError(path, EISDIR));
    }
    if (!S_ISREG(info.st_mode) || IsOnSystemFileSystem(fd.get(), info)) {
        throw LoadError(DescribeNotRegularFile(path));
    }
    std::string bytes;
    bytes.swap(t_nextReadBuffer);
    // The size is a hint only: the file may grow or shrink while it is read. Read until end
    // of file either way.
    const std::size_t statSize = info.st_size > 0 ? static_cast<std::size_t>(info.st_size) : 0;
    bytes.resize(statSize > 0 ? statSize + 1 : 65536);
    std::size_t filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            bytes.resize(bytes.size() * 2);
        }
        const std::size_t wanted = bytes.size() - filled;
        const ssize_t got = ::read(fd.get(), bytes.data() + filled, wanted);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw LoadError(DescribeSystemError(path, errno));
        }
        if (got == 0) {
            break;
        }
        filled += static_cast<std::size_t>(got);
        // A short read that ends exactly at the size fstat gave is the end of the file: the
        // room for one byte more stayed empty. Asking again would cost a second system call
        // per file only to be told so. Any other short read (a network file system may
        // return part of a request) goes on reading.
        if (filled == statSize && static_cast<std::size_t>(got) < wanted) {
            break;
        }
    }
    bytes.resize(filled);
    return bytes;
} catch (const std::bad_alloc&) {
    throw LoadError(DescribeOutOfMemory(path));
}

int OpenRegularFile(const std::string& path) {
    // The same checks as ReadFileBytes, for readers that take the descriptor itself.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        throw LoadError(DescribeSystemError(path, errno));
    }
    struct stat info {};
    const int error = ::fstat(fd, &info) != 0 ? errno : S_ISDIR(info.st_mode) ? EISDIR : 0;
    if (error != 0 || !S_ISREG(info.st_mode) || IsOnSystemFileSystem(fd, info)) {
        ::close(fd);
        throw LoadError(error != 0 ? DescribeSystemError(path, error)
                                   : DescribeNotRegularFile(path));
    }
    return fd;
}

}  // namespace tallistro
