#include "AtomicFile.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "TemporaryFileCleanup.h"

namespace tallistro {

namespace {

constexpr std::string_view kTemporarySuffix = ".tmp-XXXXXX";
constexpr int kMaxLinkHops = 40;  // as the kernel allows

std::string Describe(const std::string& path, int error) {
    return path + ": " + std::strerror(error);
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The path with symbolic links in its last part followed to their end. A link whose end
// does not exist yet resolves to that missing path, where the file is then created.
bool FollowLinks(const std::string& path, std::string& resolved, int& error) {
    resolved = path;
    for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
        struct stat info {};
        if (::lstat(resolved.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return true;  // a missing file is created; other failures show when it is opened
        }
        std::string target(PATH_MAX, '\0');
        const ssize_t length = ::readlink(resolved.c_str(), target.data(), target.size());
        if (length < 0) {
            error = errno;
            return false;
        }
        target.resize(static_cast<std::size_t>(length));
        if (target.empty() || target[0] != '/') {
            target = FolderOf(resolved).append("/").append(target);
        }
        resolved = target;
    }
    error = ELOOP;
    return false;
}

// The byte length of at most `limit` bytes of UTF-8 text, cut before a continuation byte.
std::size_t CutAtCharacter(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) {
        return text.size();
    }
    std::size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    return cut;
}

// "FOLDER/NAME.tmp-XXXXXX" with NAME shortened so the whole name fits the folder's limit.
std::string TemporaryPattern(const std::string& target) {
    const std::string folder = FolderOf(target);
    const std::size_t slash = target.rfind('/');
    const std::string_view name = slash == std::string::npos
                                      ? std::string_view(target)
                                      : std::string_view(target).substr(slash + 1);
    long limit = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    if (limit <= 0) {
        limit = NAME_MAX;
    }
    const std::size_t room = static_cast<std::size_t>(limit) > kTemporarySuffix.size()
                                 ? static_cast<std::size_t>(limit) - kTemporarySuffix.size()
                                 : 0;
    const std::string_view kept = name.substr(0, CutAtCharacter(name, room));
    const std::string prefix =
        slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    return prefix + std::string(kept) + std::string(kTemporarySuffix);
}

// True for a file whose permission bits grant no writing at all, or that this user may not
// write. The first also holds for root, who may write anything: a file marked read-only is
// not replaced behind its owner's back.
bool IsWriteProtected(const std::string& path, const struct stat& info) {
    if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        return true;
    }
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 && errno == EACCES;
}

bool WriteAll(int fd, std::string_view bytes, int& error) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            error = errno;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace

AtomicFile::~AtomicFile() {
    if (m_targetFd >= 0) {
        ::close(m_targetFd);
    }
    RemoveTemporary();
}

void AtomicFile::RemoveTemporary() {
    if (m_tempFd >= 0) {
        ::close(m_tempFd);
        m_tempFd = -1;
    }
    if (!m_tempPath.empty()) {
        if (m_stop) {
            m_stop->Untrack();
        }
        // Also when a stop removed it already: a writer filling it by name may have created it
        // again.
        ::unlink(m_tempPath.c_str());
        m_tempPath.clear();
    }
    TemporaryFileCleanup::Forget(m_cleanupSlot);
    m_cleanupSlot = -1;
}

bool AtomicFile::Open(const std::string& path, std::string& error, Fill fill) {
    m_path = path;
    int reason = 0;
    if (!FollowLinks(path, m_target, reason)) {
        error = Describe(path, reason);
        return false;
    }
    struct stat info {};
    const bool exists = ::stat(m_target.c_str(), &info) == 0;
    if (exists && S_ISDIR(info.st_mode)) {
        error = Describe(path, EISDIR);
        return false;
    }
    if (exists && !S_ISREG(info.st_mode)) {
        // A device or FIFO: nothing to replace, the bytes go straight to it. Opening a FIFO
        // waits for its reader, as a shell's redirection does.
        m_targetFd = ::open(m_target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (m_targetFd < 0) {
            error = Describe(path, errno);
            return false;
        }
        return fill == Fill::ByName ? OpenScratch(error) : true;
    }
    if (exists && IsWriteProtected(m_target, info)) {
        error = Describe(path, EACCES);
        return false;
    }
    if (!OpenTemporaryBeside(m_target, error)) {
        return false;
    }
    if (exists) {
        // Permission bits first (mkstemp gives 0600), then the owner where this user may set it.
        ::fchmod(m_tempFd, info.st_mode & 07777);
        if (::fchown(m_tempFd, info.st_uid, info.st_gid) == 0) {
            ::fchmod(m_tempFd, info.st_mode & 07777);  // a change of owner clears set-id bits
        }
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(m_tempFd, 0666 & ~mask);
    }
    return true;
}

bool AtomicFile::OpenTemporaryBeside(const std::string& target, std::string& error) {
    std::string pattern = TemporaryPattern(target);
    m_tempFd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (m_tempFd < 0) {
        error = Describe(m_path, errno);
        return false;
    }
    m_tempPath = pattern;
    m_cleanupSlot = TemporaryFileCleanup::Remember(m_tempPath);
    return TrackForStop(error);
}

bool AtomicFile::OpenScratch(std::string& error) {
    const char* folder = std::getenv("TMPDIR");
    std::string pattern =
        std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/tallistro-XXXXXX";
    m_tempFd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (m_tempFd < 0) {
        error = m_path + ": cannot create a temporary file in " +
                pattern.substr(0, pattern.rfind('/')) + ": " + std::strerror(errno);
        return false;
    }
    m_tempPath = pattern;
    m_cleanupSlot = TemporaryFileCleanup::Remember(m_tempPath);
    return TrackForStop(error);
}

bool AtomicFile::TrackForStop(std::string& error) {
    if (m_stop && !m_stop->Track(m_tempPath)) {
        error = m_path + ": stopped";
        return false;
    }
    return true;
}

bool AtomicFile::Write(std::string_view bytes, std::string& error) {
    const int fd = m_targetFd >= 0 && m_tempFd < 0 ? m_targetFd : m_tempFd;
    int reason = 0;
    if (!WriteAll(fd, bytes, reason)) {
        error = Describe(m_path, reason);
        return false;
    }
    return true;
}

bool AtomicFile::CopyScratchToTarget(std::string& error) {
    if (::lseek(m_tempFd, 0, SEEK_SET) != 0) {
        error = Describe(m_path, errno);
        return false;
    }
    std::string buffer(1 << 16, '\0');
    for (;;) {
        const ssize_t got = ::read(m_tempFd, buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            error = Describe(m_path, errno);
            return false;
        }
        if (got == 0) {
            return true;
        }
        int reason = 0;
        if (!WriteAll(m_targetFd, std::string_view(buffer.data(), static_cast<std::size_t>(got)),
                      reason)) {
            error = Describe(m_path, reason);
            return false;
        }
    }
}

bool AtomicFile::Commit(std::string& error) {
    if (!m_stop) {
        return CommitNow(error);
    }
    if (!m_stop->CommitUnlessStopped([&] { return CommitNow(error); })) {
        if (m_stop->Requested()) {
            error = m_path + ": stopped";
        }
        return false;
    }
    return true;
}

bool AtomicFile::CommitNow(std::string& error) {
    if (m_targetFd >= 0) {
        // Written straight through, perhaps after filling a scratch file by name.
        const bool copied = m_tempFd < 0 || CopyScratchToTarget(error);
        RemoveTemporary();
        const int fd = m_targetFd;
        m_targetFd = -1;
        if (::close(fd) != 0 && copied) {
            error = Describe(m_path, errno);
            return false;
        }
        return copied;
    }
    const int fd = m_tempFd;
    m_tempFd = -1;
    if (::close(fd) != 0) {
        error = Describe(m_path, errno);
        return false;
    }
    if (::rename(m_tempPath.c_str(), m_target.c_str()) != 0) {
        error = Describe(m_path, errno);
        return false;
    }
    m_tempPath.clear();
    TemporaryFileCleanup::Forget(m_cleanupSlot);
    m_cleanupSlot = -1;
    return true;
}

}  // namespace tallistro
