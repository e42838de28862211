/*
 * Answers the FileSystem queries with POSIX calls. ListFolder reads a folder with opendir and
 * readdir and takes each entry's kind from the type the system reports alongside it. Only when
 * that type is neither a regular file nor a folder (a link, a device, or a file system that
 * reports no type) does it ask lstat and stat. IsFolderPath and CanOpenFile each make one stat
 * call that follows links, and IsSystemFolder passes the question to IsSystemFileSystemPath.
 */
#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>

#include "FileSystem.h"
#include "SystemFileSystem.h"

namespace tallistro {

namespace {

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

}  // namespace

std::optional<std::vector<FolderEntry>> PosixFileSystem::ListFolder(const std::string& folder) {
    std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.c_str()));
    if (!dir) {
        return std::nullopt;  // errno tells why
    }
    std::vector<FolderEntry> entries;
    // Child paths are built only for the fallback; "/" and "a/" stay as they are, while "a"
    // becomes "a/".
    const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + '/';
    for (;;) {
        // readdir returns null both at the end and on an error, so errno is cleared first to tell
        // them apart.
        errno = 0;
        const dirent* entry = ::readdir(dir.get());
        if (entry == nullptr) {
            if (errno != 0) {
                return std::nullopt;  // a listing cut short is no listing: errno tells why
            }
            break;
        }
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        FolderEntry item{std::string(name)};
        const unsigned char type = entry->d_type;
        if (type == DT_REG || type == DT_DIR) {
            // The common case needs no further question to the system.
            item.isFolder = type == DT_DIR;
            item.canOpen = type == DT_REG;
        } else {
            const std::string path = prefix + item.name;
            struct stat linkInfo {};
            if (::lstat(path.c_str(), &linkInfo) != 0) {
                continue;  // vanished meanwhile
            }
            item.isSymlink = S_ISLNK(linkInfo.st_mode);
            item.isFolder = IsFolderPath(path);
            item.canOpen = CanOpenFile(path);
        }
        entries.push_back(std::move(item));
    }
    return entries;
}

bool PosixFileSystem::IsSystemFolder(const std::string& path) {
    return IsSystemFileSystemPath(path);
}

bool PosixFileSystem::IsFolderPath(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool PosixFileSystem::CanOpenFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace tallistro
