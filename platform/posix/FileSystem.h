#pragma once
// File-system queries that the folder walk and the lists need, behind an interface so
// tests can script a tree that refuses access, vanishes or loops.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tallistro {

struct FolderEntry {
    std::string name;
    bool isFolder = false;   // after following a symbolic link
    bool isSymlink = false;  // the entry itself is a symbolic link
    bool canOpen = false;    // a regular file after following links: what CanOpenFile answers
};

// Hidden on this platform: the name begins with "." ("." and ".." are never listed).
inline bool IsHiddenName(std::string_view name) {
    return !name.empty() && name.front() == '.';
}

// A regular file that is itself no link: the entry's own name is the file's name.
inline bool IsPlainRegularFile(const FolderEntry& entry) {
    return entry.canOpen && !entry.isSymlink;
}

class FileSystem {
public:
    virtual ~FileSystem() = default;

    // The folder's entries except "." and "..", in no particular order; nothing when the
    // folder refuses access, is missing or is not a folder, with errno telling why. Each entry
    // carries its kind, so a walk over many files asks the system at most once per entry.
    virtual std::optional<std::vector<FolderEntry>> ListFolder(const std::string& folder) = 0;

    // True for a folder of the kernel's pseudo file systems (see SystemFileSystem.h), which
    // walks never enter.
    virtual bool IsSystemFolder(const std::string&) { return false; }

    // True when the path's attributes can be read and it is a folder (links followed).
    virtual bool IsFolderPath(const std::string& path) = 0;

    // True when the path names an existing regular file (links followed). Folders, devices,
    // pipes and sockets are not files a run could read without hanging or failing.
    virtual bool CanOpenFile(const std::string& path) = 0;
};

class PosixFileSystem final : public FileSystem {
public:
    std::optional<std::vector<FolderEntry>> ListFolder(const std::string& folder) override;
    bool IsFolderPath(const std::string& path) override;
    bool CanOpenFile(const std::string& path) override;
    bool IsSystemFolder(const std::string& path) override;
};

}  // namespace tallistro
