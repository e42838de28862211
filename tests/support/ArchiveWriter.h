#pragma once
// Writes small archives at test time (bombs, deep nesting, many entries) with libarchive.

#include <archive.h>
#include <archive_entry.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tallistro::test {

enum class ArchiveFormat { Zip, TarGz, SevenZip, Cpio, Iso9660, Xar };

// members: (name, content) in order. A content given as {size, byte} repeats one byte.
inline std::string MakeArchive(const std::vector<std::pair<std::string, std::string>>& members,
                               ArchiveFormat format = ArchiveFormat::Zip) {
    archive* a = archive_write_new();
    if (format == ArchiveFormat::Zip) {
        archive_write_set_format_zip(a);
    } else if (format == ArchiveFormat::SevenZip) {
        archive_write_set_format_7zip(a);
    } else if (format == ArchiveFormat::Cpio) {
        archive_write_set_format_cpio(a);
    } else if (format == ArchiveFormat::Iso9660) {
        archive_write_set_format_iso9660(a);
    } else if (format == ArchiveFormat::Xar) {
        archive_write_set_format_xar(a);
    } else {
        archive_write_set_format_pax_restricted(a);
        archive_write_add_filter_gzip(a);
    }
    // Grown as written (no fixed buffer to clear first), and no padding after the end.
    std::string out;
    archive_write_set_bytes_in_last_block(a, 1);
    const auto append = [](archive*, void* data, const void* buffer,
                           std::size_t length) -> la_ssize_t {
        static_cast<std::string*>(data)->append(static_cast<const char*>(buffer), length);
        return static_cast<la_ssize_t>(length);
    };
    if (archive_write_open(a, &out, nullptr, append, nullptr) != ARCHIVE_OK) {
        throw std::runtime_error(archive_error_string(a));
    }
    for (const auto& [name, content] : members) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, name.c_str());
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_perm(entry, 0644);
        archive_entry_set_size(entry, static_cast<la_int64_t>(content.size()));
        archive_write_header(a, entry);
        archive_write_data(a, content.data(), content.size());
        archive_entry_free(entry);
    }
    archive_write_close(a);
    archive_write_free(a);
    return out;
}

// The 7z that MakeArchive wrote, with the one file entry's mode cut to its permission bits
// (file type 0), as some 7z writers leave every file. libarchive's writer leaves the header
// uncompressed, its attribute word ending in the mode's high byte (0x81 for 0100644); the
// header's and the start header's checksums are made again.
inline std::string WithTypelessSevenZipEntry(std::string archive) {
    const auto crc32 = [](std::string_view bytes) {
        std::uint32_t crc = 0xFFFFFFFFu;
        for (const char c : bytes) {
            crc ^= static_cast<unsigned char>(c);
            for (int bit = 0; bit < 8; ++bit) {
                crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
            }
        }
        return ~crc;
    };
    const auto put32 = [&archive](std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            archive[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
        }
    };
    const auto get64 = [&archive](std::size_t at) {
        std::uint64_t value = 0;
        for (int i = 7; i >= 0; --i) {
            value = (value << 8) |
                    static_cast<unsigned char>(archive[at + static_cast<std::size_t>(i)]);
        }
        return static_cast<std::size_t>(value);
    };
    const std::size_t header = 32 + get64(12);
    const std::size_t headerSize = get64(20);
    const std::size_t mode = archive.find("\xA4\x81", header);  // 0644 | regular file
    if (mode == std::string::npos || archive.find("\xA4\x81", mode + 1) != std::string::npos) {
        throw std::runtime_error("not a 7z of one entry as MakeArchive writes it");
    }
    archive[mode + 1] = '\x01';
    put32(28, crc32(std::string_view(archive).substr(header, headerSize)));
    put32(8, crc32(std::string_view(archive).substr(12, 20)));
    return archive;
}

}  // namespace tallistro::test
