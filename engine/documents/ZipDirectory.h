#pragma once
// A zip archive read through its central directory, for the zips that need nothing of
// libarchive's breadth: entries stored or deflated, none encrypted, names in ASCII or marked
// as UTF-8, local headers in the directory's order. Such entries can be inflated each on its
// own, on several threads at once, which libarchive's one-entry-after-the-other reading cannot
// do. Anything else is left to libarchive: ReadPlainZipDirectory says no, or an entry whose
// data is not what the directory says fails to inflate.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct libdeflate_decompressor;

namespace tallistro {

struct ArchiveInput;

// Random access to an archive's bytes: an open file (read with pread, so several threads
// may read at once) or memory.
class ArchiveBytes {
public:
    explicit ArchiveBytes(const ArchiveInput& input);

    std::uint64_t size() const { return m_size; }
    // The `length` bytes at `offset`: a view into memory, or read into `scratch`. Empty
    // when the input ends first or cannot be read.
    std::optional<std::string_view> View(std::uint64_t offset, std::size_t length,
                                         std::string& scratch) const;

private:
    int m_fd = -1;
    const std::string* m_memory = nullptr;
    std::uint64_t m_size = 0;
};

// One record of the central directory, in the directory's order (which is the file's).
struct ZipRecord {
    std::string name;
    std::uint64_t headerOffset = 0;  // of the entry's local header
    std::uint64_t packedSize = 0;
    std::uint64_t size = 0;
    std::uint32_t crc = 0;
    std::uint16_t method = 0;  // 0 stored, 8 deflated
    bool regular = false;      // a file; the other records are folders
};

// The records of a plain zip (see above), or nothing for any other input.
std::optional<std::vector<ZipRecord>> ReadPlainZipDirectory(const ArchiveBytes& bytes);

// Inflates regular entries of a plain zip; one per thread.
class ZipInflater {
public:
    ZipInflater();
    ~ZipInflater();
    ZipInflater(const ZipInflater&) = delete;
    ZipInflater& operator=(const ZipInflater&) = delete;

    // The entry's content in `out`. False when its local header or data are not what the
    // directory says (damaged, a wrong checksum): libarchive then reads it and says why.
    bool Inflate(const ArchiveBytes& bytes, const ZipRecord& record, std::string& out);

private:
    libdeflate_decompressor* m_decompressor;
    std::string m_packed;  // the compressed data of a file's entry, reused
};

}  // namespace tallistro
