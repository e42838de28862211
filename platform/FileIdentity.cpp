/*
 * Reads a file's identity from a single stat call.
 */
#include "FileIdentity.h"

#include <sys/stat.h>

namespace tallistro {

std::optional<FileIdentity> StatFileIdentity(const std::string& path) {
    struct stat info {};
    // stat follows symbolic links, so the identity is that of the file at the chain's end. Any
    // failure, including a missing file, gives nothing.
    if (::stat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    return FileIdentity{
        static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
        static_cast<std::int64_t>(info.st_size), static_cast<std::int64_t>(info.st_mtim.tv_sec),
        static_cast<std::int64_t>(info.st_mtim.tv_nsec)};
}

}  // namespace tallistro
