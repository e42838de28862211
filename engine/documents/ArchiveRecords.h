#pragma once
// libarchive's walk over an archive's records, told as events: the one loop over
// libarchive's headers and data blocks, run in this process for a damaged zip's entries and
// a Word or OpenDocument file's member, and in the child that reads every other archive
// (converters/unpack), whose events travel back over a pipe (ArchiveStream.h). What to make
// of the events (budgets, entries in memory) is the receiver's.

#include <archive.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace tallistro {

class ArchiveRecordEvents {
public:
    virtual ~ArchiveRecordEvents() = default;
    // Every record, a file or not, before anything else of it.
    virtual void Record() = 0;
    // Whether a regular file's data is wanted; one not wanted is skipped unread.
    virtual bool WantsEntry(const std::string& name) = 0;
    // A wanted entry: its start (statedSize: the size its header claims, -1 when it says
    // none), its data blocks in order (a sparse entry's offsets skip its holes), and its end,
    // or its failure instead of the end when its data cannot be read (encrypted, damaged).
    virtual void EntryStarts(const std::string& name, std::int64_t statedSize) = 0;
    virtual void EntryBlock(std::uint64_t offset, std::string_view bytes) = 0;
    virtual void EntryEnds() = 0;
    virtual void EntryUnreadable(const std::string& reason) = 0;
    // Asked between records and blocks: true ends the walk there, as complete. May throw to
    // stop the walk as it stands (a cancelled load).
    virtual bool Done() = 0;
};

// How a walk ended.
struct ArchiveWalkEnd {
    enum class Kind : std::uint8_t {
        kComplete,         // every record was walked (or the receiver was done)
        kNotAnArchive,     // the input, or its first header, is nothing libarchive reads
        kBreaksOff,        // a later header cannot be read
        kBreaksOffInEntry  // an entry's data cannot be read, nor anything after it
    };
    Kind kind = Kind::kComplete;
    std::string reason;  // libarchive's words, for all but kComplete
};

struct ArchiveReadFree {
    void operator()(archive* a) const { archive_read_free(a); }
};

// An open walk that goes on where it stopped: the fallback for a damaged zip's entries,
// which come in record order, reads the archive once instead of opening it again and walking
// from its first record for each entry (the cost grew with the square of the entries).
struct ArchiveRecordWalk {
    std::unique_ptr<archive, ArchiveReadFree> reader;
    std::size_t nextRecord = 0;  // the record the next header read gives
};

// Which of libarchive's readers an input may be read with.
enum class ArchiveFormats : std::uint8_t { kAll, kZipOnly };

// Opens `walk` over the bytes (when `bytes` is set) or the open file fd.
ArchiveWalkEnd OpenArchiveRecords(ArchiveRecordWalk& walk, int fd, const std::string* bytes,
                                  ArchiveFormats formats);

// Walks the records [firstRecord, endRecord) of an open walk; the records before firstRecord
// are passed over unseen. A walk that did not complete is not gone on with (its reader is
// closed), nor is one that an event's exception left.
ArchiveWalkEnd WalkArchiveRecords(ArchiveRecordWalk& walk, std::size_t firstRecord,
                                  std::size_t endRecord, ArchiveRecordEvents& events);

}  // namespace tallistro
