#pragma once
// What tells one version of a file from another without reading it: device, inode, size and
// modification time, from one stat. A file read ahead of its turn is used only while this is
// unchanged; a rewritten, replaced or deleted file then gets a fresh read.

#include <cstdint>
#include <optional>
#include <string>

namespace tallistro {

struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;

    bool operator==(const FileIdentity&) const = default;
};

// Nothing when the path cannot be examined (missing, refused).
std::optional<FileIdentity> StatFileIdentity(const std::string& path);

}  // namespace tallistro
