/*
 * Reads a zip's central directory and inflates its entries with libdeflate, for archives of one
 * plain shape only; ReadPlainZipDirectory returns nothing for any other, which is left to
 * libarchive. ArchiveBytes serves byte ranges either straight from a memory buffer or by pread
 * from a file descriptor into a scratch string the caller owns. FindDirectory locates the end
 * record, and the zip64 records when counts overflow, from the file's tail; the directory's
 * records are then checked one by one and returned in the order of their local headers.
 * ZipInflater::Inflate takes one such record, reads its local header and data, decompresses or
 * copies them, and checks the CRC.
 */
#include "ZipDirectory.h"

#include <libdeflate.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "ArchiveEntries.h"
#include "TextDecoder.h"

namespace tallistro {

namespace {

constexpr std::uint32_t kLocalHeaderSignature = 0x04034b50;
constexpr std::uint32_t kCentralRecordSignature = 0x02014b50;
constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kEnd64Signature = 0x06064b50;
constexpr std::uint32_t kEnd64LocatorSignature = 0x07064b50;
constexpr std::size_t kLocalHeaderSize = 30;
constexpr std::size_t kCentralRecordSize = 46;
constexpr std::size_t kEndSize = 22;
constexpr std::size_t kEnd64Size = 56;
constexpr std::size_t kEnd64LocatorSize = 20;
// The end record's comment length is 16 bits, so the record starts within the last 22 + 65535
// bytes.
constexpr std::size_t kLongestComment = 0xffff;
// Read with a local header in one go; a longer extra field costs a second read.
constexpr std::size_t kUsualLocalExtra = 64;

constexpr std::uint16_t kFlagEncrypted = 0x0001;
constexpr std::uint16_t kFlagStrongEncryption = 0x0040;
constexpr std::uint16_t kFlagUtf8Name = 0x0800;
constexpr std::uint16_t kFlagDirectoryMasked = 0x2000;

constexpr std::uint16_t kExtraZip64 = 0x0001;
constexpr std::uint16_t kExtraUnicodePath = 0x7075;  // a second name that libarchive prefers

constexpr std::uint8_t kHostUnix = 3;
constexpr std::uint32_t kUnixTypeMask = 0170000;
constexpr std::uint32_t kUnixRegular = 0100000;
constexpr std::uint32_t kUnixDirectory = 0040000;
constexpr std::uint32_t kDosDirectory = 0x10;

std::uint16_t U16(std::string_view b, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) |
                                      static_cast<unsigned char>(b[at + 1]) << 8);
}

std::uint32_t U32(std::string_view b, std::size_t at) {
    return static_cast<std::uint32_t>(U16(b, at)) | static_cast<std::uint32_t>(U16(b, at + 2))
                                                        << 16;
}

std::uint64_t U64(std::string_view b, std::size_t at) {
    return static_cast<std::uint64_t>(U32(b, at)) | static_cast<std::uint64_t>(U32(b, at + 4))
                                                        << 32;
}

// The extra field with this id, if present and well formed.
std::optional<std::string_view> ExtraField(std::string_view extra, std::uint16_t id) {
    // Fields are a two-byte id and two-byte length followed by the data: searching for 0x7075 in
    // [0x0001, length 8, 8 bytes][0x7075, length 5, ...] skips 12 bytes to reach it. A length
    // running past the end ends the search with nothing.
    std::size_t at = 0;
    while (at + 4 <= extra.size()) {
        const std::uint16_t fieldId = U16(extra, at);
        const std::size_t length = U16(extra, at + 2);
        if (at + 4 + length > extra.size()) {
            return std::nullopt;
        }
        if (fieldId == id) {
            return extra.substr(at + 4, length);
        }
        at += 4 + length;
    }
    return std::nullopt;
}

bool IsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

struct DirectoryPlace {
    std::uint64_t entries = 0;
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
};

// Finds the end record (with the zip64 one when the counts overflow). The directory must end
// where the end record starts: zips with data before them (self-extracting) are left to
// libarchive, which knows how to correct their offsets.
std::optional<DirectoryPlace> FindDirectory(const ArchiveBytes& bytes, std::string& scratch) {
    if (bytes.size() < kEndSize) {
        return std::nullopt;
    }
    const std::uint64_t tailSize =
        std::min<std::uint64_t>(bytes.size(), kEndSize + kLongestComment);
    const std::uint64_t tailStart = bytes.size() - tailSize;
    const auto tail = bytes.View(tailStart, static_cast<std::size_t>(tailSize), scratch);
    if (!tail) {
        return std::nullopt;
    }
    // The scan runs backward from the last place an end record fits, and a signature counts only
    // when its comment length reaches exactly to the file's end; in a 100-byte file the first
    // place tried is 78.
    for (std::size_t at = tail->size() - kEndSize + 1; at-- > 0;) {
        if (U32(*tail, at) != kEndSignature ||
            at + kEndSize + U16(*tail, at + 20) != tail->size()) {
            continue;
        }
        const std::uint64_t endOffset = tailStart + at;
        // Disk numbers at 4 and 6 must be 0, and the entries on this disk (8) must equal the total
        // (10).
        if (U16(*tail, at + 4) != 0 || U16(*tail, at + 6) != 0 ||
            U16(*tail, at + 8) != U16(*tail, at + 10)) {
            return std::nullopt;  // spread over several disks
        }
        DirectoryPlace place{U16(*tail, at + 10), U32(*tail, at + 16), U32(*tail, at + 12)};
        std::uint64_t directoryEnd = endOffset;
        // Any field at its largest value means the real one is in the zip64 end record.
        if (place.entries == 0xffff || place.offset == 0xffffffff || place.size == 0xffffffff) {
            // Separate scratch strings keep the tail's view alive while the locator and zip64
            // record are read from a file.
            std::string locatorScratch;
            if (endOffset < kEnd64LocatorSize) {
                return std::nullopt;
            }
            const auto locator =
                bytes.View(endOffset - kEnd64LocatorSize, kEnd64LocatorSize, locatorScratch);
            // The locator sits just before the end record: the disk of the zip64 record (4) must
            // be 0, the disk count (16) at most 1, and the record's offset is at 8.
            if (!locator || U32(*locator, 0) != kEnd64LocatorSignature || U32(*locator, 4) != 0 ||
                U32(*locator, 16) > 1) {
                return std::nullopt;
            }
            const std::uint64_t end64Offset = U64(*locator, 8);
            std::string end64Scratch;
            const auto end64 = bytes.View(end64Offset, kEnd64Size, end64Scratch);
            // Disk numbers at 16 and 20 must be 0 and entries on this disk (24) equal the total
            // (32); the size is at 40, the offset at 48.
            if (!end64 || U32(*end64, 0) != kEnd64Signature || U32(*end64, 16) != 0 ||
                U32(*end64, 20) != 0 || U64(*end64, 24) != U64(*end64, 32)) {
                return std::nullopt;
            }
            place = DirectoryPlace{U64(*end64, 32), U64(*end64, 48), U64(*end64, 40)};
            // The directory must then end where the zip64 end record starts.
            directoryEnd = end64Offset;
        }
        // A directory at 1000 with size 200 passes only if its end record starts at 1200; data
        // prepended to the zip shifts this and the file is refused.
        if (place.offset > directoryEnd || directoryEnd - place.offset != place.size) {
            return std::nullopt;
        }
        return place;
    }
    return std::nullopt;
}

// Reads the zip64 extra field's values for the fields that overflowed.
bool ApplyZip64(std::string_view extra, ZipRecord& record, bool sizeOverflow, bool packedOverflow,
                bool offsetOverflow) {
    if (!sizeOverflow && !packedOverflow && !offsetOverflow) {
        return true;
    }
    const auto field = ExtraField(extra, kExtraZip64);
    if (!field) {
        return false;
    }
    std::size_t at = 0;
    // The zip64 field holds only the overflowed values, in the order size, packed size, offset: if
    // only the offset overflowed, it is the first 8 bytes.
    for (auto [overflow, value] :
         {std::pair{sizeOverflow, &record.size}, std::pair{packedOverflow, &record.packedSize},
          std::pair{offsetOverflow, &record.headerOffset}}) {
        if (!overflow) {
            continue;
        }
        if (at + 8 > field->size()) {
            return false;
        }
        *value = U64(*field, at);
        at += 8;
    }
    return true;
}

// Folder or file, as libarchive tells them apart; nothing for any other kind of entry
// (a link, a device) or a record whose attributes and name disagree.
std::optional<bool> IsRegular(std::uint8_t host, std::uint32_t attributes, std::string_view name) {
    const bool slash = !name.empty() && name.back() == '/';
    // On Unix hosts the file mode is in the attributes' upper 16 bits; a mode of 0 falls through
    // to the DOS check below.
    if (host == kHostUnix) {
        const std::uint32_t type = (attributes >> 16) & kUnixTypeMask;
        if (type == kUnixRegular) {
            return slash ? std::nullopt : std::optional<bool>(true);
        }
        if (type == kUnixDirectory) {
            return slash ? std::optional<bool>(false) : std::nullopt;
        }
        if (type != 0) {
            return std::nullopt;
        }
    }
    const bool dosDirectory = (attributes & kDosDirectory) != 0;
    if (dosDirectory != slash) {
        return std::nullopt;
    }
    return !slash;
}

}  // namespace

ArchiveBytes::ArchiveBytes(const ArchiveInput& input) {
    if (input.bytes != nullptr) {
        m_memory = input.bytes;
        m_size = input.bytes->size();
        return;
    }
    m_fd = input.fd;
    struct stat info {};
    // When fstat fails or reports no bytes, the size is not taken from it.
    if (::fstat(m_fd, &info) == 0 && info.st_size > 0) {
        m_size = static_cast<std::uint64_t>(info.st_size);
    }
}

std::optional<std::string_view> ArchiveBytes::View(std::uint64_t offset, std::size_t length,
                                                   std::string& scratch) const {
    if (offset > m_size || length > m_size - offset) {
        return std::nullopt;
    }
    if (m_memory != nullptr) {
        // From memory no copy is made and scratch is untouched; from a file the view points into
        // scratch, so reusing that string for another read invalidates it.
        return std::string_view(*m_memory).substr(static_cast<std::size_t>(offset), length);
    }
    scratch.resize(length);
    std::size_t done = 0;
    while (done < length) {
        const ssize_t got =
            ::pread(m_fd, scratch.data() + done, length - done, static_cast<off_t>(offset + done));
        // An interrupted read is retried; an error, or the file ending before length bytes, fails
        // the view.
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return std::nullopt;
        }
        done += static_cast<std::size_t>(got);
    }
    return std::string_view(scratch);
}

std::optional<std::vector<ZipRecord>> ReadPlainZipDirectory(const ArchiveBytes& bytes) {
    std::string scratch;
    // The file must begin with a local header, so a zip with data before it, or one holding no
    // entries, is refused here.
    const auto first = bytes.View(0, 4, scratch);
    if (!first || U32(*first, 0) != kLocalHeaderSignature) {
        return std::nullopt;
    }
    const auto place = FindDirectory(bytes, scratch);
    // Each record takes at least 46 bytes: a count beyond that is a lie.
    if (!place || place->size > SIZE_MAX || place->entries > place->size / kCentralRecordSize) {
        return std::nullopt;
    }
    // The size check above makes this cast exact; the view reuses scratch, whose earlier views are
    // no longer needed.
    const auto directory =
        bytes.View(place->offset, static_cast<std::size_t>(place->size), scratch);
    if (!directory) {
        return std::nullopt;
    }
    std::vector<ZipRecord> records;
    // The entry bound above keeps this reservation within what the directory's bytes can hold: a
    // 460-byte directory allows at most 10 records.
    records.reserve(static_cast<std::size_t>(place->entries));
    std::size_t at = 0;
    for (std::uint64_t i = 0; i < place->entries; ++i) {
        if (at + kCentralRecordSize > directory->size() ||
            U32(*directory, at) != kCentralRecordSignature) {
            return std::nullopt;
        }
        const std::string_view header = directory->substr(at, kCentralRecordSize);
        // The host system is the high byte of the version-made-by field.
        const auto host = static_cast<std::uint8_t>(U16(header, 4) >> 8);
        const std::uint16_t flags = U16(header, 8);
        const std::size_t nameLength = U16(header, 28);
        const std::size_t extraLength = U16(header, 30);
        const std::size_t commentLength = U16(header, 32);
        if (at + kCentralRecordSize + nameLength + extraLength + commentLength >
            directory->size()) {
            return std::nullopt;
        }
        const std::string_view name = directory->substr(at + kCentralRecordSize, nameLength);
        const std::string_view extra =
            directory->substr(at + kCentralRecordSize + nameLength, extraLength);
        at += kCentralRecordSize + nameLength + extraLength + commentLength;

        ZipRecord record;
        record.name.assign(name);
        record.method = U16(header, 10);
        record.crc = U32(header, 16);
        record.packedSize = U32(header, 20);
        record.size = U32(header, 24);
        record.headerOffset = U32(header, 42);
        // An entry that is encrypted, masks its directory, uses a method other than stored (0) or
        // deflate (8), starts on another disk, has an empty name or one with NUL, carries a
        // Unicode path field, or has a non-ASCII name not flagged and valid as UTF-8 makes the
        // whole directory refused.
        if ((flags & (kFlagEncrypted | kFlagStrongEncryption | kFlagDirectoryMasked)) != 0 ||
            (record.method != 0 && record.method != 8) || U16(header, 34) != 0 || name.empty() ||
            name.find('\0') != std::string_view::npos || ExtraField(extra, kExtraUnicodePath) ||
            !(IsAscii(name) || ((flags & kFlagUtf8Name) != 0 && IsValidUtf8(name))) ||
            !ApplyZip64(extra, record, record.size == 0xffffffff, record.packedSize == 0xffffffff,
                        record.headerOffset == 0xffffffff)) {
            return std::nullopt;
        }
        const auto regular = IsRegular(host, U32(header, 38), name);
        // A folder must be empty, and a stored entry's packed and unpacked sizes must be equal.
        if (!regular || (!*regular && record.size != 0) ||
            (record.method == 0 && record.packedSize != record.size)) {
            return std::nullopt;
        }
        record.regular = *regular;
        // Local headers in the directory's order, each before the directory: libarchive reads
        // them in the order of their place, and the records are delivered in that order.
        if ((!records.empty() && record.headerOffset <= records.back().headerOffset) ||
            record.headerOffset >= place->offset) {
            // Offsets 0, 120, 90 are refused at the third record, as is any header at or past the
            // directory's start.
            return std::nullopt;
        }
        records.push_back(std::move(record));
    }
    return records;
}

ZipInflater::ZipInflater() : m_decompressor(libdeflate_alloc_decompressor()) {
    if (m_decompressor == nullptr) {
        throw std::bad_alloc();
    }
}

ZipInflater::~ZipInflater() {
    libdeflate_free_decompressor(m_decompressor);
}

bool ZipInflater::Inflate(const ArchiveBytes& bytes, const ZipRecord& record, std::string& out) {
    // Keeps both sizes castable to size_t, the packed one with room to spare.
    if (record.packedSize > SIZE_MAX / 2 || record.size > SIZE_MAX) {
        return false;
    }
    // One read for the local header, the name, an extra field of a usual length and the data.
    const std::size_t nameEnd = kLocalHeaderSize + record.name.size();
    const std::size_t packedSize = static_cast<std::size_t>(record.packedSize);
    // Bytes from the local header to the file's end, or 0 when the header offset lies past it.
    const std::uint64_t available = bytes.size() - std::min(bytes.size(), record.headerOffset);
    // The read goes into m_packed, reused across calls; near the file's end it is cut short rather
    // than failing, and the checks below decide.
    const auto span = bytes.View(record.headerOffset,
                                 static_cast<std::size_t>(std::min<std::uint64_t>(
                                     available, nameEnd + kUsualLocalExtra + record.packedSize)),
                                 m_packed);
    // The local header must agree with the directory: signature, method at 8, no encryption flag
    // at 6, and the same name bytes.
    if (!span || span->size() < nameEnd || U32(*span, 0) != kLocalHeaderSignature ||
        U16(*span, 8) != record.method || (U16(*span, 6) & kFlagEncrypted) != 0 ||
        span->substr(kLocalHeaderSize, record.name.size()) != record.name) {
        return false;
    }
    // The local extra length at 28 may differ from the central one, so the data's start is taken
    // from here.
    const std::size_t dataStart = nameEnd + U16(*span, 28);
    std::string_view packed;
    std::string longExtraScratch;  // holds the data read again past a long extra field
    // The data is sliced from the first read when it fits there whole; otherwise it is read again
    // on its own.
    if (dataStart <= span->size() && packedSize <= span->size() - dataStart) {
        packed = span->substr(dataStart, packedSize);
    } else {
        const auto rest = bytes.View(record.headerOffset + dataStart, packedSize, longExtraScratch);
        if (!rest) {
            return false;
        }
        packed = *rest;
    }
    // A size the data cannot have is a lie told to make us allocate: deflate never expands
    // a byte to more than 1032, so such an entry is damaged, and nothing is zero-filled for it.
    if (record.method != 0 && record.size > std::uint64_t{packed.size()} * 1032 + 1024) {
        return false;
    }
    out.resize(static_cast<std::size_t>(record.size));
    if (record.method == 0) {
        if (packed.size() != out.size()) {
            return false;
        }
        if (!out.empty()) {
            std::memcpy(out.data(), packed.data(), out.size());
        }
    } else if (libdeflate_deflate_decompress(m_decompressor, packed.data(), packed.size(),
                                             out.data(), out.size(),
                                             nullptr) != LIBDEFLATE_SUCCESS) {
        return false;
    }
    if (m_packed.capacity() > (std::size_t{8} << 20)) {
        std::string().swap(m_packed);  // one big entry does not keep its buffer for the rest
    }
    // A false result here leaves out holding the inflated bytes; only this comparison with the
    // directory's CRC says they are whole.
    return libdeflate_crc32(0, out.data(), out.size()) == record.crc;
}

}  // namespace tallistro
