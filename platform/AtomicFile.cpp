/*
 * Fills a temporary file beside the target, giving it the target's mode or the umask default;
 * Commit closes it and renames it over the target, while the destructor closes and unlinks
 * anything not committed. Open must run first.
 */
#include "AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tallistro {

namespace {

std::string Describe(const std::string& path, int error) { return path + ": " + std::strerror(error); }

// The mode a newly created file gets: the target's own when it exists, else 0666 less umask.
mode_t ModeFor(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        return info.st_mode & 07777;
    }
    // Reading umask means setting it, so the old mask is put back at once; a umask of 022 gives
    // 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

AtomicFile::~AtomicFile() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
    if (!m_tempPath.empty()) {
        ::unlink(m_tempPath.c_str());
    }
}

bool AtomicFile::Open(const std::string& path, std::string& error) {
    m_path = path;
    std::string pattern = path + ".tmp-XXXXXX";
    // mkstemp rewrites the X's in place, so pattern becomes the temporary file's real name.
    m_fd = ::mkstemp(pattern.data());
    if (m_fd < 0) {
        error = Describe(path, errno);
        return false;
    }
    m_tempPath = pattern;
    ::fchmod(m_fd, ModeFor(path));
    return true;
}

bool AtomicFile::Write(std::string_view bytes, std::string& error) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(m_fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            error = Describe(m_path, errno);
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

bool AtomicFile::Commit(std::string& error) {
    const int fd = m_fd;
    // Cleared before close so the destructor never closes it again, even when close fails.
    m_fd = -1;
    if (::close(fd) != 0) {
        error = Describe(m_path, errno);
        return false;
    }
    if (::rename(m_tempPath.c_str(), m_path.c_str()) != 0) {
        error = Describe(m_path, errno);
        return false;
    }
    // Keeps the destructor from unlinking the file that now bears the target's name.
    m_tempPath.clear();
    return true;
}

}  // namespace tallistro
