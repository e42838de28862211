/*
 * Creates a uniquely named folder under the system temporary directory and deletes its whole tree
 * on destruction. Write and MakeFolder create paths below it, and ReadAll reads any file back
 * whole.
 */
#include "TempDir.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tallistro::test {

TempDir::TempDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "tallistro-test-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place and creates the folder; on failure the constructor
    // throws, so no object exists without its folder.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary folder");
    }
    m_path = pattern;
}

TempDir::~TempDir() {
    // Errors go into ignored instead of being thrown, because an exception escaping a destructor
    // would terminate the program.
    std::error_code ignored;
    // Restore permissions a test may have removed so the tree can be deleted.
    for (auto it = std::filesystem::recursive_directory_iterator(
             m_path, std::filesystem::directory_options::skip_permission_denied, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
        // Symlinks are skipped so that folders outside the tree keep their permissions.
        if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ignored);
        }
    }
    std::filesystem::remove_all(m_path, ignored);
}

std::string TempDir::Write(std::string_view relative, std::string_view bytes) const {
    const std::filesystem::path file = m_path / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return file.string();
}

std::string TempDir::MakeFolder(std::string_view relative) const {
    const std::filesystem::path folder = m_path / relative;
    std::filesystem::create_directories(folder);
    return folder.string();
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace tallistro::test
