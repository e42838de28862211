#pragma once
// Writes small archives at test time (bombs, deep nesting, many entries) with libarchive.

#include <archive.h>
#include <archive_entry.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace tallistro::test {

enum class ArchiveFormat { Zip, TarGz, SevenZip };

// members: (name, content) in order. A content given as {size, byte} repeats one byte.
inline std::string MakeArchive(const std::vector<std::pair<std::string, std::string>>& members,
                               ArchiveFormat format = ArchiveFormat::Zip) {
    archive* a = archive_write_new();
    if (format == ArchiveFormat::Zip) {
        archive_write_set_format_zip(a);
    } else if (format == ArchiveFormat::SevenZip) {
        archive_write_set_format_7zip(a);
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

}  // namespace tallistro::test
