#pragma once
// From a folder to the list of files beneath it, in the order users see in the input list:
// breadth first, level by level, folders and files of each folder sorted case-insensitively
// (the file system hands them out in no useful order, and rows must come out the same on
// every run).
//
// Rules: a symbolic link to a folder is never descended into (it could loop or list a
// tree twice); a folder whose path reaches kMaxPathLength is listed but not descended into;
// folders that refuse access or vanish are dropped silently; names that cannot be shown
// (not valid UTF-8, or holding control characters) are skipped; files whose name starts
// with "~", that are not regular files, or that are hidden and archived (attribute mask
// exactly 34) are skipped.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "FileSystem.h"

namespace tallistro {

inline constexpr std::size_t kMaxPathLength = 4096;

// Called once per folder and subfolder, so a caller on the UI thread can keep the window live.
using WalkYield = std::function<void()>;

// Every accepted path of files under the folder (which may end with "/") matching the
// pattern, in row order.
std::vector<std::string> ListFolderTree(const std::string& folder, std::string_view pattern,
                                        FileSystem& fileSystem, const WalkYield& yield = {});

// The files directly in one folder that match the pattern and can be opened, names only,
// sorted like the walk; none when the folder is missing or refuses access.
std::vector<std::string> ListFilesInFolder(const std::string& folder, std::string_view pattern,
                                           FileSystem& fileSystem);

// "*.*" matches every name, also names without a dot; other patterns use "*" and "?",
// compared ASCII case-insensitively.
bool MatchesPattern(std::string_view name, std::string_view pattern);

// True for names that cannot be shown in a list row: invalid UTF-8 or control characters.
bool HasOddCharacters(std::string_view name);

// Replaces each pair of "/" by one, in one left-to-right pass over non-overlapping pairs.
std::string CollapseSeparators(std::string_view path);

// Case-insensitive order with a byte-wise tie-break, so the order is total.
bool FolderNameLess(std::string_view left, std::string_view right);

}  // namespace tallistro
