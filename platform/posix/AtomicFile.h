#pragma once
// Writes a file so that it appears whole or not at all: the bytes go to a temporary file
// beside the target, which replaces the target only on Commit. A failed or abandoned write
// leaves an existing file untouched. Errors name the target path and the system's reason.
//
// The target as the user named it:
// - a symbolic link is followed (to its end, even when that does not exist yet): the file
//   it points to is replaced and the link stays;
// - a device or FIFO is written straight through, with no temporary file and no rename;
// - an existing file keeps its permission bits (and, where allowed, its owner);
// - an existing file that is write-protected is refused with "Permission denied": replacing
//   it by rename would need only the folder's permission;
// - the temporary name stays within the file system's name limit however long the target's;
// - a temporary file is removed when the program is stopped by SIGINT or SIGTERM.
//
// Given a StopFlag, the file can be abandoned from another thread (see StopFlag): its
// temporary file goes at once and the target is never replaced afterwards.

#include <string>
#include <string_view>

#include "StopFlag.h"

namespace tallistro {

class AtomicFile {
public:
    // How the writer fills the file: through Write, or by opening TemporaryPath itself.
    enum class Fill { ByWrite, ByName };

    AtomicFile() = default;
    explicit AtomicFile(StopFlag* stop) : m_stop(stop) {}
    ~AtomicFile();  // removes the temporary file unless committed
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    bool Open(const std::string& path, std::string& error, Fill fill = Fill::ByWrite);
    bool Write(std::string_view bytes, std::string& error);
    bool Commit(std::string& error);

    // For Fill::ByName: the file the writer fills. Beside the target for a regular file;
    // for a device or FIFO a scratch file in the temporary folder, copied through on Commit.
    const std::string& TemporaryPath() const { return m_tempPath; }

private:
    bool CommitNow(std::string& error);
    bool TrackForStop(std::string& error);
    bool OpenTemporaryBeside(const std::string& target, std::string& error);
    bool OpenScratch(std::string& error);
    bool CopyScratchToTarget(std::string& error);
    void RemoveTemporary();

    std::string m_path;    // as the user named it, for messages
    std::string m_target;  // the file written: m_path with its links followed
    std::string m_tempPath;
    int m_tempFd = -1;    // the temporary file, when there is one
    int m_targetFd = -1;  // a device or FIFO written straight through
    int m_cleanupSlot = -1;
    StopFlag* m_stop = nullptr;  // outlives this file; may be null
};

}  // namespace tallistro
