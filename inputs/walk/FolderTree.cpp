/*
 * Walks a folder tree breadth first for files matching glob patterns, and holds the pattern,
 * name-order, name-check and extension-list helpers that the walk and its callers share.
 * ListFolderTree builds a TreeWalk, which lists each level's folders and sorts their entries with
 * FolderNameLess. It then queues the subfolders for the next level and takes the matching files
 * from the same listing at once. Folders left out go to the caller's list as they happen, while
 * files left out are buffered and appended at the end.
 */
#include "FolderTree.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "TextDecoder.h"

namespace tallistro {

namespace {

// Folds only ASCII A-Z, so the bytes of UTF-8 sequences compare unchanged.
char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Adds a separator unless the folder already ends with one: Join("a/", "b") and Join("a", "b")
// both give "a/b", and an empty folder gives "/b".
std::string Join(const std::string& folder, std::string_view name) {
    std::string path = folder;
    if (path.empty() || path.back() != '/') {
        path += '/';
    }
    path += name;
    return path;
}

bool WildcardMatch(std::string_view name, std::string_view pattern) {
    // Iterative matcher with one backtrack point for the last "*": linear in practice.
    std::size_t n = 0, p = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() &&
            (pattern[p] == '?' || LowerAscii(pattern[p]) == LowerAscii(name[n]))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

struct ListedFolder {
    std::string path;
    std::vector<FolderEntry> entries;  // sorted
};

// One ListFolderTree call: the folders expanded level by level, each folder's files taken as
// soon as it is listed. Folders are listed in row order, so each file can be handed on at
// once. What the files' step leaves out is kept apart and reported after what the folders'
// step left out, as if the steps had run one after another.
class TreeWalk {
public:
    TreeWalk(std::span<const std::string> patterns, FileSystem& fileSystem, const WalkYield& yield,
             const WalkOptions& options)
        : m_patterns(patterns), m_fileSystem(fileSystem), m_yield(yield), m_options(options) {}

    // Moves m_files and the buffered file entries out, so a walk gives its result once.
    std::vector<std::string> Run(const std::string& folder) {
        // Expand level by level; a folder that cannot be listed adds nothing.
        std::vector<std::string> level{folder};
        // A system folder given as the root is reported; system subfolders are skipped silently in
        // List, as a filter.
        if (m_fileSystem.IsSystemFolder(folder)) {
            LeaveOut(folder, LeftOutEntry::Reason::SystemFolder);
            level.clear();
        }
        while (!level.empty()) {
            std::vector<std::string> nextLevel;
            for (std::string& path : level) {
                ListedFolder listed{std::move(path), {}};
                // Checked for each folder as it is reached, so a child whose joined path passes
                // the limit is reported in its own level, not by its parent.
                if (listed.path.size() >= kMaxPathLength) {
                    LeaveOut(listed.path, LeftOutEntry::Reason::PathTooLong);
                    continue;
                }
                // A path that is not a folder is not listed; its entries stay empty, so TakeFiles
                // takes nothing from it.
                if (m_fileSystem.IsFolderPath(listed.path) && !List(listed, nextLevel)) {
                    continue;
                }
                TakeFiles(listed);
            }
            level = std::move(nextLevel);
        }
        // File entries go after all the folder entries, which LeaveOut wrote directly during the
        // walk.
        if (m_options.leftOut != nullptr) {
            m_options.leftOut->insert(m_options.leftOut->end(),
                                      std::make_move_iterator(m_filesLeftOut.begin()),
                                      std::make_move_iterator(m_filesLeftOut.end()));
        }
        return std::move(m_files);
    }

private:
    void Tick() {
        if (m_yield) {
            m_yield();
        }
    }

    // Folder-step entries go straight to the caller's list, in walk order; without a list nothing
    // is kept.
    void LeaveOut(std::string path, LeftOutEntry::Reason reason, int error = 0) {
        if (m_options.leftOut != nullptr) {
            m_options.leftOut->push_back({std::move(path), reason, error});
        }
    }

    bool OddName(std::string_view name) const {
        return !m_options.keepOddNames && HasOddCharacters(name);
    }

    // Lists the folder into listed.entries, sorted, and queues its subfolders for the next
    // level; false when it cannot be listed.
    bool List(ListedFolder& listed, std::vector<std::string>& nextLevel) {
        Tick();
        auto entries = m_fileSystem.ListFolder(listed.path);
        if (!entries) {
            // errno is read before anything else runs, as ListFolder left it.
            LeaveOut(listed.path, LeftOutEntry::Reason::CannotList, errno);  // refused or vanished
            return false;
        }
        // Sorting before queueing fixes both the next level's folder order and this folder's file
        // order.
        std::sort(entries->begin(), entries->end(), [](const FolderEntry& a, const FolderEntry& b) {
            return FolderNameLess(a.name, b.name);
        });
        for (const FolderEntry& entry : *entries) {
            // Links to folders are never queued, so a loop of links cannot make the walk endless;
            // files are left to TakeFiles.
            if (!entry.isFolder || entry.isSymlink) {
                continue;
            }
            Tick();
            std::string child = Join(listed.path, entry.name);
            if (OddName(entry.name)) {
                // An odd subfolder name is reported and not entered, so none of its files are ever
                // seen.
                LeaveOut(CollapseSeparators(child), LeftOutEntry::Reason::OddName);
            } else if (!m_fileSystem.IsSystemFolder(child)) {
                nextLevel.push_back(std::move(child));
            }
        }
        listed.entries = std::move(*entries);
        return true;
    }

    // File entries carry no error code and are buffered until Run ends.
    void LeaveFileOut(const ListedFolder& listed, const FolderEntry& entry,
                      LeftOutEntry::Reason reason) {
        if (m_options.leftOut != nullptr) {
            m_filesLeftOut.push_back({CollapseSeparators(Join(listed.path, entry.name)), reason});
        }
    }

    void TakeFiles(const ListedFolder& listed) {
        Tick();
        for (const FolderEntry& entry : listed.entries) {
            const bool hidden = IsHiddenName(entry.name);
            // A hidden regular file is left out without a word; a hidden link to one is not.
            if (entry.isFolder || entry.name.empty() || entry.name.front() == '~' ||
                !MatchesAnyPattern(entry.name, m_patterns) ||
                (hidden && IsPlainRegularFile(entry))) {
                // Folders, empty names, "~" names, names outside the patterns and hidden plain
                // files are filters, skipped with no report; the empty-name test runs before
                // front() reads a byte.
                continue;
            }
            if (OddName(entry.name)) {
                // A hidden file that passed the filters is still dropped silently here; only
                // visible names are reported.
                if (!hidden) {
                    LeaveFileOut(listed, entry, LeftOutEntry::Reason::OddName);
                }
                continue;
            }
            if (!entry.canOpen) {
                if (!hidden) {
                    LeaveFileOut(listed, entry, LeftOutEntry::Reason::NotRegularFile);
                }
                continue;
            }
            // The path is collapsed so that a root given as "a//b/" yields "a/b/x" for file "x".
            m_files.push_back(CollapseSeparators(Join(listed.path, entry.name)));
            if (m_options.found) {
                // found sees the path already stored, so the callback and the returned list hold
                // the same rows in the same order.
                m_options.found(m_files.back());
            }
        }
    }

    const std::span<const std::string> m_patterns;
    FileSystem& m_fileSystem;
    const WalkYield& m_yield;
    const WalkOptions& m_options;
    std::vector<std::string> m_files;
    std::vector<LeftOutEntry> m_filesLeftOut;
};

}  // namespace

bool FolderNameLess(std::string_view left, std::string_view right) {
    const std::size_t common = std::min(left.size(), right.size());
    for (std::size_t i = 0; i < common; ++i) {
        const char a = LowerAscii(left[i]);
        const char b = LowerAscii(right[i]);
        if (a != b) {
            // Compared as unsigned, so bytes of 0x80 and above sort after ASCII whatever the
            // signedness of char.
            return static_cast<unsigned char>(a) < static_cast<unsigned char>(b);
        }
    }
    if (left.size() != right.size()) {
        return left.size() < right.size();
    }
    // Only names equal up to case reach this line, and byte order puts "AB" before "ab". This
    // keeps the order total for std::sort.
    return left < right;
}

bool MatchesPattern(std::string_view name, std::string_view pattern) {
    // The "*.*" test comes first because WildcardMatch would need a dot: "README" matches "*.*"
    // only through this test.
    return pattern == "*.*" || WildcardMatch(name, pattern);
}

bool MatchesAnyPattern(std::string_view name, std::span<const std::string> patterns) {
    return std::any_of(patterns.begin(), patterns.end(), [name](const std::string& pattern) {
        return MatchesPattern(name, pattern);
    });
}

std::string ExtensionPattern(std::string_view extension) {
    // Prefixes are stripped only when something follows them, so "*" becomes "*.*" and "*."
    // becomes "*.*.".
    if (extension.size() > 2 && extension.substr(0, 2) == "*.") {
        extension.remove_prefix(2);
    } else if (extension.size() > 1 && extension.front() == '.') {
        extension.remove_prefix(1);
    }
    return "*." + std::string(extension);
}

std::optional<std::vector<std::string>> ExtensionListPatterns(std::string_view list) {
    std::vector<std::string> patterns;
    while (true) {
        // A missing comma is clamped to the end, so the last item is the rest of the list.
        const std::size_t comma = std::min(list.find(','), list.size());
        const std::string_view item = list.substr(0, comma);
        std::string pattern = ExtensionPattern(item);
        // The extension is never empty here: the item is non-empty, and a prefix is stripped only
        // when something follows it.
        const std::string_view extension = std::string_view(pattern).substr(2);
        // Examples: "" and "pdf," fail on an empty item, and "." gives "*..", whose extension
        // starts with a dot. " pdf" fails on the blank, and "*" is accepted as "*.*".
        const bool unusable =
            item.empty() ||
            (extension != "*" && (extension.front() == '.' || extension.back() == '.' ||
                                  std::any_of(extension.begin(), extension.end(), [](char c) {
                                      const auto byte = static_cast<unsigned char>(c);
                                      return byte <= ' ' || byte == 0x7F || c == '*' || c == '?' ||
                                             c == '/';
                                  })));
        if (unusable) {
            return std::nullopt;
        }
        // Duplicates are kept once, by their pattern: "pdf,.pdf" gives the single "*.pdf". Case is
        // not folded, so "pdf,PDF" gives two patterns.
        if (std::find(patterns.begin(), patterns.end(), pattern) == patterns.end()) {
            patterns.push_back(std::move(pattern));
        }
        if (comma == list.size()) {
            return patterns;
        }
        list.remove_prefix(comma + 1);
    }
}

bool HasOddCharacters(std::string_view name) {
    // Invalid UTF-8 is caught first, so the C2 test below meets only well-formed sequences, where
    // C2 is followed by 80..BF.
    if (!IsValidUtf8(name)) {
        return true;
    }
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (c < 32 || c == 127) {
            return true;
        }
        // C1 controls U+0080..U+009F are encoded C2 80..C2 9F.
        if (c == 0xC2 && i + 1 < name.size() && static_cast<unsigned char>(name[i + 1]) < 0xA0) {
            return true;
        }
    }
    return false;
}

std::string CollapseSeparators(std::string_view path) {
    std::string out;
    out.reserve(path.size());
    for (std::size_t i = 0; i < path.size(); ++i) {
        out.push_back(path[i]);
        // Pairs do not overlap: "a///b" gives "a//b", because the byte after a skipped one is not
        // compared with the kept one.
        if (path[i] == '/' && i + 1 < path.size() && path[i + 1] == '/') {
            ++i;  // drop the second of the pair
        }
    }
    return out;
}

std::vector<std::string> ListFilesInFolder(const std::string& folder, std::string_view pattern,
                                           FileSystem& fileSystem) {
    std::vector<std::string> names;
    auto entries = fileSystem.ListFolder(folder);
    if (!entries) {
        return names;
    }
    std::sort(entries->begin(), entries->end(), [](const FolderEntry& a, const FolderEntry& b) {
        return FolderNameLess(a.name, b.name);
    });
    for (const FolderEntry& entry : *entries) {
        // Unlike the walk, this has no hidden or "~" filter, and it always skips odd names.
        if (!entry.isFolder && !HasOddCharacters(entry.name) &&
            MatchesPattern(entry.name, pattern) && entry.canOpen) {
            names.push_back(entry.name);
        }
    }
    return names;
}

std::string DescribeLeftOut(const LeftOutEntry& entry) {
    switch (entry.reason) {
        case LeftOutEntry::Reason::CannotList:
            // With no recorded error, the text for EACCES is shown.
            return entry.path + ": " + std::strerror(entry.error != 0 ? entry.error : EACCES);
        case LeftOutEntry::Reason::PathTooLong:
            return entry.path + ": " + std::strerror(ENAMETOOLONG);
        case LeftOutEntry::Reason::OddName:
            return entry.path + ": the name is not valid UTF-8 or holds control characters";
        case LeftOutEntry::Reason::NotRegularFile:
            return entry.path + ": not a regular file";
        case LeftOutEntry::Reason::SystemFolder:
            return entry.path + ": a system folder, not read";
    }
    return entry.path;
}

std::vector<std::string> ListFolderTree(const std::string& folder, std::string_view pattern,
                                        FileSystem& fileSystem, const WalkYield& yield,
                                        const WalkOptions& options) {
    // The pattern is copied into a local so that a one-element span can point at it for the whole
    // call.
    const std::string only(pattern);
    return ListFolderTree(folder, std::span<const std::string>(&only, 1), fileSystem, yield,
                          options);
}

std::vector<std::string> ListFolderTree(const std::string& folder,
                                        std::span<const std::string> patterns,
                                        FileSystem& fileSystem, const WalkYield& yield,
                                        const WalkOptions& options) {
    return TreeWalk(patterns, fileSystem, yield, options).Run(folder);
}

}  // namespace tallistro
