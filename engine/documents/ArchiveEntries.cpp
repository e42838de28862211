#include "ArchiveEntries.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <memory>

#include "PlainZipEntries.h"

namespace tallistro {

namespace {

constexpr std::size_t kReadChunk = 1 << 16;

// The archive cannot be read past this point.
class ArchiveBroken : public LoadError {
public:
    using LoadError::LoadError;
};

struct ArchiveFree {
    void operator()(archive* a) const { archive_read_free(a); }
};
using ArchivePtr = std::unique_ptr<archive, ArchiveFree>;

std::string ReasonOf(archive* a) {
    const char* text = archive_error_string(a);
    std::string reason = text != nullptr ? text : "";
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == ' ')) {
        reason.pop_back();  // some of libarchive's messages end in a line break
    }
    return reason.empty() ? "the archive is damaged" : reason;
}

ArchivePtr OpenArchive(const ArchiveInput& input, const std::string& label) {
    ArchivePtr a(archive_read_new());
    if (!a) {
        throw std::bad_alloc();
    }
    archive_read_support_filter_all(a.get());
    archive_read_support_format_all(a.get());
    const int opened =
        input.bytes != nullptr
            ? archive_read_open_memory(a.get(), input.bytes->data(), input.bytes->size())
            : archive_read_open_fd(a.get(), input.fd, kReadChunk);
    if (opened != ARCHIVE_OK) {
        throw LoadError(label + ": not an archive that can be read (" + ReasonOf(a.get()) + ")");
    }
    return a;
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

// How much of an entry's stated size is reserved before its data arrives.
constexpr std::uint64_t kTrustedEntryBytes = std::uint64_t{16} << 20;

// Reads the current entry's data whole, charging it to the budget as it grows.
std::string ReadEntryData(archive* a, archive_entry* entry, const std::string& label,
                          ArchiveBudget& budget, const LoadControl& control) {
    std::string data;
    if (archive_entry_size_is_set(entry) && archive_entry_size(entry) > 0) {
        const auto stated = static_cast<std::uint64_t>(archive_entry_size(entry));
        if (stated > budget.BytesLeft()) {
            budget.ChargeBytes(stated);  // throws for the archive whose budget it breaks
        }
        // The header's size is a claim: room for it is made only as far as a usual entry
        // goes, and the rest grows as the data arrives.
        data.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(stated, kTrustedEntryBytes)));
    }
    std::uint64_t reached = 0;  // the entry's bytes so far, its holes included
    for (;;) {
        if (control.Cancelled()) {
            throw LoadCancelled(label + ": stopped");
        }
        // Blocks come straight from libarchive's buffer: no zero-filled chunk per entry.
        const void* block = nullptr;
        std::size_t size = 0;
        la_int64_t offset = 0;
        const int status = archive_read_data_block(a, &block, &size, &offset);
        if (status == ARCHIVE_EOF) {
            return data;
        }
        if (status < ARCHIVE_OK) {
            if (status == ARCHIVE_FATAL) {
                throw ArchiveBroken(label + ": " + ReasonOf(a));
            }
            // This entry only: encrypted, say, or damaged (a zip's "bad CRC" or "wrong size"
            // comes as a warning after the damaged data).
            throw LoadError(label + ": " + ReasonOf(a));
        }
        // A sparse entry skips ahead. Its hole would read as zeros, which hold no text: the
        // hole is charged to the budget as if read, but never made in memory (a 10 KB tar
        // can hold a hole of gigabytes).
        const auto at = static_cast<std::uint64_t>(std::max<la_int64_t>(offset, 0));
        const std::uint64_t hole = at > reached ? at - reached : 0;
        budget.ChargeBytes(hole + size);
        data.append(static_cast<const char*>(block), size);
        reached = std::max(reached, at) + size;
    }
}

// An open libarchive walk that goes on where it stopped: the fallback for a damaged zip's
// entries, which come in record order, reads the archive once instead of opening it again
// and walking from its first record for each entry (the cost grew with the square of the
// entries).
struct LibarchiveWalk {
    ArchivePtr archive;
    std::size_t nextRecord = 0;  // the record the next header read gives
};

// The libarchive walk over the records [firstRecord, endRecord): the others are neither
// charged nor visited. The walk goes on from where `walk` stopped when that is not past
// firstRecord.
void VisitWithLibarchive(const ArchiveInput& input, const std::string& label, ArchiveBudget& budget,
                         const LoadControl& control, const ArchiveEntryVisitor& visit,
                         const std::function<void(const std::string& message)>& unreadable,
                         std::size_t firstRecord, std::size_t endRecord, LibarchiveWalk& walk) {
    if (!walk.archive || walk.nextRecord > firstRecord) {
        walk.archive = OpenArchive(input, label);
        walk.nextRecord = 0;
    }
    archive* const a = walk.archive.get();
    archive_entry* entry = nullptr;
    for (; walk.nextRecord < endRecord;) {
        if (control.Cancelled()) {
            throw LoadCancelled(label + ": stopped");
        }
        const std::size_t record = walk.nextRecord;
        const int status = archive_read_next_header(a, &entry);
        if (status == ARCHIVE_EOF) {
            return;
        }
        if (status < ARCHIVE_WARN) {
            // The first header decides whether this is an archive at all.
            const std::string message = label +
                                        (record == 0 ? ": not an archive that can be read ("
                                                     : ": the archive breaks off (") +
                                        ReasonOf(a) + ")";
            walk.archive.reset();  // a walk that broke off is not gone on with
            throw LoadError(message);
        }
        ++walk.nextRecord;
        if (record < firstRecord) {
            continue;
        }
        budget.ChargeEntry();
        if (archive_entry_filetype(entry) != AE_IFREG) {
            continue;
        }
        const std::string name = EntryName(entry);
        if (IsResourceCopy(name)) {
            continue;
        }
        std::string data;
        try {
            data = ReadEntryData(a, entry, std::string(label).append("!/").append(name), budget,
                                 control);
        } catch (const ArchiveBroken& broken) {
            walk.archive.reset();
            throw LoadError(label + ": the archive breaks off at " + broken.what());
        } catch (const ArchiveOverLimit&) {
            throw;
        } catch (const LoadError& failure) {
            unreadable(failure.what());
            continue;
        }
        visit(name, std::move(data));
    }
}

}  // namespace

bool IsResourceCopy(const std::string& name) {
    return name.rfind("__MACOSX/", 0) == 0 || name.find("/__MACOSX/") != std::string::npos;
}

ArchiveBudget::ArchiveBudget(std::string label, std::uint64_t size, const ArchiveLimits& limits,
                             ArchiveBudget* outer)
    : m_label(std::move(label)),
      m_byteLimit(std::max(size > UINT64_MAX / std::max<std::uint64_t>(limits.ratio, 1)
                               ? UINT64_MAX
                               : size * limits.ratio,
                           limits.floorBytes)),
      m_entryLimit(limits.maxEntries),
      m_outer(outer) {
    const std::chrono::milliseconds limit =
        limits.time + limits.timePerMegabyte *
                          static_cast<std::int64_t>(std::min<std::uint64_t>(size >> 20, 1u << 30));
    m_deadline = std::chrono::steady_clock::now() + limit;
    m_timeLimit = std::chrono::duration_cast<std::chrono::seconds>(limit);
}

void ArchiveBudget::CheckTime() const {
    const auto now = std::chrono::steady_clock::now();
    const ArchiveBudget* late = nullptr;
    for (const ArchiveBudget* b = this; b != nullptr; b = b->m_outer) {
        if (now >= b->m_deadline) {
            late = b;
        }
    }
    if (late != nullptr) {
        throw ArchiveOverLimit(late->m_label + ": stopped reading this archive: reading it took " +
                                   "longer than " + std::to_string(late->m_timeLimit.count()) +
                                   " s",
                               late);
    }
}

// The innermost archive that cannot take the charge is the one stopped: a bomb inside an
// archive stops itself, and the archive around it goes on with its next entry. Nothing is
// charged when the charge is refused.
void ArchiveBudget::ChargeEntry() {
    CheckTime();
    for (ArchiveBudget* b = this; b != nullptr; b = b->m_outer) {
        if (b->m_entries >= b->m_entryLimit) {
            throw ArchiveOverLimit(b->m_label +
                                       ": stopped reading this archive: it holds more than " +
                                       std::to_string(b->m_entryLimit) + " entries",
                                   b);
        }
    }
    for (ArchiveBudget* b = this; b != nullptr; b = b->m_outer) {
        ++b->m_entries;
    }
}

void ArchiveBudget::ChargeBytes(std::uint64_t bytes) {
    CheckTime();
    for (ArchiveBudget* b = this; b != nullptr; b = b->m_outer) {
        if (bytes > b->m_byteLimit - b->m_bytes) {  // m_bytes never exceeds m_byteLimit
            throw ArchiveOverLimit(
                b->m_label + ": stopped reading this archive: its entries expand to more than " +
                    std::to_string(b->m_byteLimit >> 20) + " MB",
                b);
        }
    }
    for (ArchiveBudget* b = this; b != nullptr; b = b->m_outer) {
        b->m_bytes += bytes;
    }
}

std::uint64_t ArchiveBudget::EntriesLeft() const {
    std::uint64_t left = UINT64_MAX;
    for (const ArchiveBudget* b = this; b != nullptr; b = b->m_outer) {
        left = std::min(left, b->m_entryLimit - std::min(b->m_entries, b->m_entryLimit));
    }
    return left;
}

std::uint64_t ArchiveBudget::BytesLeft() const {
    std::uint64_t left = UINT64_MAX;
    for (const ArchiveBudget* b = this; b != nullptr; b = b->m_outer) {
        left = std::min(left, b->m_byteLimit - b->m_bytes);
    }
    return left;
}

void VisitArchiveEntries(const ArchiveInput& input, const std::string& label, ArchiveBudget& budget,
                         const LoadControl& control, const ArchiveEntryVisitor& visit,
                         const std::function<void(const std::string& message)>& unreadable,
                         const EntryPreparer* preparer) {
    LibarchiveWalk walk;
    const bool plainZip = VisitPlainZipEntries(
        input, label, budget, control, visit, preparer, [&](std::size_t record) {
            VisitWithLibarchive(input, label, budget, control, visit, unreadable, record,
                                record + 1, walk);
        });
    if (!plainZip) {
        walk = {};
        VisitWithLibarchive(input, label, budget, control, visit, unreadable, 0, SIZE_MAX, walk);
    }
}

bool ReadArchiveMember(const ArchiveInput& input, const std::string& label,
                       const std::string& member, ArchiveBudget& budget, const LoadControl& control,
                       std::string& bytes) {
    ArchivePtr a = OpenArchive(input, label);
    archive_entry* entry = nullptr;
    for (;;) {
        if (control.Cancelled()) {
            throw LoadCancelled(label + ": stopped");
        }
        const int status = archive_read_next_header(a.get(), &entry);
        if (status == ARCHIVE_EOF) {
            return false;
        }
        if (status < ARCHIVE_WARN) {
            throw LoadError(label + ": " + ReasonOf(a.get()));
        }
        budget.ChargeEntry();
        if (archive_entry_filetype(entry) == AE_IFREG && EntryName(entry) == member) {
            bytes = ReadEntryData(a.get(), entry, label, budget, control);
            return true;
        }
    }
}

}  // namespace tallistro
