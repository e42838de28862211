#pragma once
// Writes a file so that it appears whole or not at all: the bytes go to a temporary file
// beside the target, which replaces the target only on Commit. A failed or abandoned write
// leaves an existing file untouched. Errors name the target path and the system's reason.

#include <string>
#include <string_view>

namespace tallistro {

class AtomicFile {
public:
    AtomicFile() = default;
    ~AtomicFile();  // removes the temporary file unless committed
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    bool Open(const std::string& path, std::string& error);
    bool Write(std::string_view bytes, std::string& error);
    bool Commit(std::string& error);

    // For writers that open the file themselves (by name): the temporary file they fill.
    const std::string& TemporaryPath() const { return m_tempPath; }

private:
    std::string m_path;
    std::string m_tempPath;
    int m_fd = -1;
};

}  // namespace tallistro
