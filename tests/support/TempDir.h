#pragma once
// A temporary folder removed with everything in it when the test ends.

#include <filesystem>
#include <string>
#include <string_view>

namespace tallistro::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    // Writes bytes to a file below the folder, creating parent folders; returns its path.
    std::string Write(std::string_view relative, std::string_view bytes) const;
    std::string MakeFolder(std::string_view relative) const;

private:
    std::filesystem::path m_path;
};

std::string ReadAll(const std::string& path);

}  // namespace tallistro::test
