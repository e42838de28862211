#pragma once
// From a folder to the list of files beneath it, in the order users see in the input list:
// breadth first, level by level, folders and files of each folder sorted case-insensitively
// (the file system hands them out in no useful order, and rows must come out the same on
// every run).
//
// Rules: a symbolic link to a folder is never descended into (it could loop or list a
// tree twice); the system folders (the kernel's pseudo file systems, such as /proc) are
// never entered; a folder whose path reaches kMaxPathLength is not read; folders that
// refuse access or vanish are dropped; names that cannot be shown (not valid UTF-8, or
// holding control characters) are skipped unless the caller keeps them; files whose name
// starts with "~", that are not regular files, or that are hidden and archived (attribute
// mask exactly 34) are skipped.
//
// What the filters (hidden, "~", the pattern, links to folders, system folders) leave out
// is meant; everything else left out can be reported to the caller.

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "FileSystem.h"

namespace tallistro {

inline constexpr std::size_t kMaxPathLength = 4096;

// Called once per folder and subfolder, so a caller on the UI thread can keep the window live.
using WalkYield = std::function<void()>;

// A folder or file the walk left out for a reason other than its filters.
struct LeftOutEntry {
    enum class Reason { CannotList, PathTooLong, OddName, NotRegularFile, SystemFolder };
    std::string path;  // the bytes the file system gave
    Reason reason = Reason::CannotList;
    int error = 0;  // the system's reason for CannotList
};

// "PATH: reason", the path as it was given (escape it before showing it).
std::string DescribeLeftOut(const LeftOutEntry& entry);

struct WalkOptions {
    // Paths are bytes here: the command reads any name; the window's rows cannot show some.
    bool keepOddNames = false;
    // When set, receives what was left out: first what the folders' step left out, then the
    // files', each in walk order.
    std::vector<LeftOutEntry>* leftOut = nullptr;
    // When set, called with each accepted path as soon as its folder has been listed, in row
    // order, so a long walk can show its first rows early. The returned list holds them too.
    std::function<void(const std::string&)> found;
};

// Every accepted path of files under the folder (which may end with "/") matching the
// pattern, or any of the patterns, in row order.
std::vector<std::string> ListFolderTree(const std::string& folder, std::string_view pattern,
                                        FileSystem& fileSystem, const WalkYield& yield = {},
                                        const WalkOptions& options = {});
std::vector<std::string> ListFolderTree(const std::string& folder,
                                        std::span<const std::string> patterns,
                                        FileSystem& fileSystem, const WalkYield& yield = {},
                                        const WalkOptions& options = {});

// The files directly in one folder that match the pattern and can be opened, names only,
// sorted like the walk; none when the folder is missing or refuses access.
std::vector<std::string> ListFilesInFolder(const std::string& folder, std::string_view pattern,
                                           FileSystem& fileSystem);

// "*.*" matches every name, also names without a dot; other patterns use "*" and "?",
// compared ASCII case-insensitively.
bool MatchesPattern(std::string_view name, std::string_view pattern);
bool MatchesAnyPattern(std::string_view name, std::span<const std::string> patterns);

// Extensions as people write them, read one way by the window's folder button and the
// command's --ext. "pdf", ".pdf" and "*.pdf" all give the pattern "*.pdf", and "*" gives
// "*.*" (every name); anything else is kept as the extension, so the window's answer is
// never refused.
std::string ExtensionPattern(std::string_view extension);
// A list of extensions separated by commas, each read by ExtensionPattern; the patterns in
// order, each once. Nothing when an item is empty or its extension (after the "*." or "."
// it may start with) starts or ends with a dot or holds a wildcard, a slash, a blank or a
// control character: such an item would match no file, or files nobody meant.
std::optional<std::vector<std::string>> ExtensionListPatterns(std::string_view list);

// True for names that cannot be shown in a list row: invalid UTF-8 or control characters.
bool HasOddCharacters(std::string_view name);

// Replaces each pair of "/" by one, in one left-to-right pass over non-overlapping pairs.
std::string CollapseSeparators(std::string_view path);

// Case-insensitive order with a byte-wise tie-break, so the order is total.
bool FolderNameLess(std::string_view left, std::string_view right);

}  // namespace tallistro
