#pragma once
// File-system queries that the folder walk and the lists need, behind an interface so
// tests can script a tree that refuses access, vanishes or loops.
//
// Attribute mapping on this platform (the walk's rules are phrased in the classic
// attribute bit mask): hidden = the name begins with "."; archive = every regular file,
// since this file system keeps no such bit; read-only and system = never; directory =
// a folder; reparse point = a symbolic link.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tallistro {

namespace FileAttribute {
inline constexpr std::uint32_t ReadOnly = 1;
inline constexpr std::uint32_t Hidden = 2;
inline constexpr std::uint32_t System = 4;
inline constexpr std::uint32_t Directory = 16;
inline constexpr std::uint32_t Archive = 32;
inline constexpr std::uint32_t ReparsePoint = 1024;
}  // namespace FileAttribute

struct FolderEntry {
    std::string name;
    bool isFolder = false;         // after following a symbolic link
    bool isSymlink = false;        // the entry itself is a symbolic link
    bool canOpen = false;          // what CanOpenFile answers for it, read with the listing
    std::uint32_t attributes = 0;  // what Attributes answers for it, read with the listing
};

class FileSystem {
public:
    virtual ~FileSystem() = default;

    // The folder's entries except "." and "..", in no particular order; nothing when the
    // folder refuses access, is missing or is not a folder, with errno telling why. Each entry
    // carries its open test and attributes, so a walk over many files asks the system once
    // per entry.
    virtual std::optional<std::vector<FolderEntry>> ListFolder(const std::string& folder) = 0;

    // True for a folder of the kernel's pseudo file systems (see SystemFileSystem.h), which
    // walks never enter.
    virtual bool IsSystemFolder(const std::string&) { return false; }

    // True when the path's attributes can be read and it is a folder (links followed).
    virtual bool IsFolderPath(const std::string& path) = 0;

    // True when the path names an existing regular file (links followed). Folders, devices,
    // pipes and sockets are not files a run could read without hanging or failing.
    virtual bool CanOpenFile(const std::string& path) = 0;

    // The attribute mask of the path under the mapping above; 0 when it cannot be read.
    virtual std::uint32_t Attributes(const std::string& path) = 0;
};

class PosixFileSystem final : public FileSystem {
public:
    std::optional<std::vector<FolderEntry>> ListFolder(const std::string& folder) override;
    bool IsFolderPath(const std::string& path) override;
    bool CanOpenFile(const std::string& path) override;
    std::uint32_t Attributes(const std::string& path) override;
    bool IsSystemFolder(const std::string& path) override;
};

}  // namespace tallistro
