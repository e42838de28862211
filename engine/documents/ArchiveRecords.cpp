#include "ArchiveRecords.h"

#include <archive_entry.h>

#include <algorithm>
#include <new>

namespace tallistro {

namespace {

constexpr std::size_t kReadChunk = 1 << 16;

std::string ReasonOf(archive* a) {
    const char* text = archive_error_string(a);
    std::string reason = text != nullptr ? text : "";
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == ' ')) {
        reason.pop_back();  // some of libarchive's messages end in a line break
    }
    return reason.empty() ? "the archive is damaged" : reason;
}

std::string EntryName(archive_entry* entry) {
    if (const char* utf8 = archive_entry_pathname_utf8(entry)) {
        return utf8;
    }
    if (const char* raw = archive_entry_pathname(entry)) {
        return raw;
    }
    return "?";
}

// A regular file, or an entry whose mode holds permission bits only (file type 0), as some
// 7z writers leave every file: it is read as a file, as a zip's is, unless its name ends
// in "/" (a folder).
bool IsRegularFile(archive_entry* entry, const std::string& name) {
    const auto type = archive_entry_filetype(entry);
    return type == AE_IFREG || (type == 0 && !name.empty() && name.back() != '/');
}

// Hands the current entry's data blocks on; kComplete when the entry was read whole or
// failed alone (told as EntryUnreadable), kBreaksOffInEntry when nothing more can be read.
ArchiveWalkEnd WalkEntryData(archive* a, ArchiveRecordEvents& events) {
    for (;;) {
        if (events.Done()) {
            return {};
        }
        // Blocks come straight from libarchive's buffer: nothing zero-filled per entry.
        const void* block = nullptr;
        std::size_t size = 0;
        la_int64_t offset = 0;
        const int status = archive_read_data_block(a, &block, &size, &offset);
        if (status == ARCHIVE_EOF) {
            events.EntryEnds();
            return {};
        }
        if (status < ARCHIVE_OK) {
            if (status == ARCHIVE_FATAL) {
                return {ArchiveWalkEnd::Kind::kBreaksOffInEntry, ReasonOf(a)};
            }
            // This entry only: encrypted, say, or damaged (a zip's "bad CRC" or "wrong size"
            // comes as a warning after the damaged data).
            events.EntryUnreadable(ReasonOf(a));
            return {};
        }
        events.EntryBlock(static_cast<std::uint64_t>(std::max<la_int64_t>(offset, 0)),
                          std::string_view(static_cast<const char*>(block), size));
    }
}

}  // namespace

ArchiveWalkEnd OpenArchiveRecords(ArchiveRecordWalk& walk, int fd, const std::string* bytes,
                                  ArchiveFormats formats) {
    walk.reader.reset(archive_read_new());
    walk.nextRecord = 0;
    archive* const a = walk.reader.get();
    if (a == nullptr) {
        throw std::bad_alloc();
    }
    if (formats == ArchiveFormats::kAll) {
        archive_read_support_filter_all(a);
        archive_read_support_format_all(a);
    } else {
        archive_read_support_format_zip(a);
    }
    const int opened = bytes != nullptr ? archive_read_open_memory(a, bytes->data(), bytes->size())
                                        : archive_read_open_fd(a, fd, kReadChunk);
    if (opened != ARCHIVE_OK) {
        ArchiveWalkEnd failed{ArchiveWalkEnd::Kind::kNotAnArchive, ReasonOf(a)};
        walk.reader.reset();
        return failed;
    }
    return {};
}

ArchiveWalkEnd WalkArchiveRecords(ArchiveRecordWalk& walk, std::size_t firstRecord,
                                  std::size_t endRecord, ArchiveRecordEvents& events) {
    archive* const a = walk.reader.get();
    archive_entry* entry = nullptr;
    ArchiveWalkEnd end;
    // An event's exception leaves the walk closed too.
    std::unique_ptr<archive, ArchiveReadFree> closeUnlessComplete = std::move(walk.reader);
    while (walk.nextRecord < endRecord && end.kind == ArchiveWalkEnd::Kind::kComplete) {
        if (events.Done()) {
            break;
        }
        const std::size_t record = walk.nextRecord;
        const int status = archive_read_next_header(a, &entry);
        if (status == ARCHIVE_EOF) {
            break;
        }
        if (status < ARCHIVE_WARN) {
            // The first header decides whether this is an archive at all.
            return {record == 0 ? ArchiveWalkEnd::Kind::kNotAnArchive
                                : ArchiveWalkEnd::Kind::kBreaksOff,
                    ReasonOf(a)};
        }
        ++walk.nextRecord;
        if (record < firstRecord) {
            continue;
        }
        events.Record();
        const std::string name = EntryName(entry);
        if (!IsRegularFile(entry, name)) {
            continue;
        }
        if (!events.WantsEntry(name)) {
            continue;  // the next header read skips its data
        }
        events.EntryStarts(name, archive_entry_size_is_set(entry) ? archive_entry_size(entry) : -1);
        end = WalkEntryData(a, events);
    }
    if (end.kind == ArchiveWalkEnd::Kind::kComplete) {
        walk.reader = std::move(closeUnlessComplete);
    }
    return end;
}

}  // namespace tallistro
