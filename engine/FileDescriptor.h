#pragma once
// An open file descriptor owned by one scope: closed when the scope ends.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>

namespace tallistro {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() { ::close(m_fd); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return m_fd; }
    // The size of the file it names; 0 when that cannot be told.
    std::uint64_t Size() const {
        struct stat info {};
        return ::fstat(m_fd, &info) == 0 && info.st_size > 0
                   ? static_cast<std::uint64_t>(info.st_size)
                   : 0;
    }

private:
    int m_fd;
};

}  // namespace tallistro
