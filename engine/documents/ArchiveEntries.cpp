#include "ArchiveEntries.h"

#include <algorithm>
#include <memory>

#include "ArchiveRecords.h"
#include "ArchiveStream.h"
#include "ChildOutput.h"
#include "PlainZipEntries.h"

namespace tallistro {

namespace {

// How much of an entry's stated size is reserved before its data arrives.
constexpr std::uint64_t kTrustedEntryBytes = std::uint64_t{16} << 20;

// Makes the entries of a libarchive walk, in this process or replayed from the child: each
// record charged to the budget, each wanted entry's data gathered as it grows and charged
// as it comes (a sparse entry's holes too, never made in memory), then visited.
class EntryCollector : public ArchiveRecordEvents {
public:
    using Wants = std::function<bool(const std::string& name)>;

    EntryCollector(const std::string& label, ArchiveBudget& budget, const LoadControl& control,
                   const ArchiveEntryVisitor& visit,
                   const std::function<void(const std::string& message)>& unreadable, Wants wants)
        : m_label(label),
          m_budget(budget),
          m_control(control),
          m_visit(visit),
          m_unreadable(unreadable),
          m_wants(std::move(wants)) {}

    void Record() override { m_budget.ChargeEntry(); }
    bool WantsEntry(const std::string& name) override { return m_wants(name); }
    void EntryStarts(const std::string& name, std::int64_t statedSize) override {
        m_name = name;
        m_data = std::string();
        m_reached = 0;
        m_passedOver = false;
        if (statedSize > 0) {
            const auto stated = static_cast<std::uint64_t>(statedSize);
            if (stated > m_budget.BytesLeft()) {
                m_budget.ChargeBytes(stated);  // throws for the archive whose budget it breaks
            }
            // The header's size is a claim (it may lie either way): room for it is made only
            // as far as a usual entry goes, and the rest grows, up to the entry limit, as the
            // data arrives.
            m_data.reserve(
                static_cast<std::size_t>(std::min<std::uint64_t>(stated, kTrustedEntryBytes)));
        }
    }
    void EntryBlock(std::uint64_t offset, std::string_view bytes) override {
        // A hole reads as zeros, which hold no text: it is charged as if read, not made. What
        // an entry passed over still expands to is charged too, so a bomb stops as ever.
        const std::uint64_t hole = offset > m_reached ? offset - m_reached : 0;
        m_budget.ChargeBytes(hole + bytes.size());
        m_reached = std::max(m_reached, offset) + bytes.size();
        if (!m_passedOver && m_data.size() + bytes.size() > EntryLimit()) {
            PassOver();
        }
        if (!m_passedOver) {
            m_data.append(bytes);
        }
    }
    void EntryEnds() override {
        if (!m_passedOver) {
            m_visit(m_name, std::move(m_data));
        }
    }
    void EntryUnreadable(const std::string& reason) override {
        if (!m_passedOver) {
            m_unreadable(EntryLabel() + ": " + reason);
        }
    }
    bool Done() override {
        if (m_control.Cancelled()) {
            throw LoadCancelled(m_label + ": stopped");
        }
        return false;
    }

    // Throws the LoadError that says how a walk that did not complete ended.
    void ThrowIfIncomplete(const ArchiveWalkEnd& end) const {
        switch (end.kind) {
            case ArchiveWalkEnd::Kind::kComplete:
                return;
            case ArchiveWalkEnd::Kind::kNotAnArchive:
                throw LoadError(m_label + ": not an archive that can be read (" + end.reason + ")");
            case ArchiveWalkEnd::Kind::kBreaksOff:
                throw LoadError(m_label + ": the archive breaks off (" + end.reason + ")");
            case ArchiveWalkEnd::Kind::kBreaksOffInEntry:
                throw LoadError(m_label + ": the archive breaks off at " + EntryLabel() + ": " +
                                end.reason);
        }
    }

private:
    std::string EntryLabel() const { return std::string(m_label).append("!/").append(m_name); }
    std::uint64_t EntryLimit() const { return m_control.archive.entryBytes; }

    // An entry larger than one may be is noted and its data let go; the rest of it is
    // passed over as it comes.
    void PassOver() {
        m_passedOver = true;
        m_data = std::string();
        m_unreadable(EntryLabel() + ": not read: it expands to more than " +
                     std::to_string(EntryLimit() >> 20) + " MB, the most one entry may take");
    }

    const std::string& m_label;
    ArchiveBudget& m_budget;
    const LoadControl& m_control;
    const ArchiveEntryVisitor& m_visit;
    const std::function<void(const std::string& message)>& m_unreadable;
    Wants m_wants;
    std::string m_name;
    std::string m_data;
    std::uint64_t m_reached = 0;  // the entry's bytes so far, its holes included
    bool m_passedOver = false;
};

bool IsWantedEntry(const std::string& name) {
    return !IsResourceCopy(name);
}

// The libarchive walk over the records [firstRecord, endRecord) in this process: the others
// are neither charged nor visited. The walk goes on from where `walk` stopped when that is
// not past firstRecord.
void VisitWithLibarchive(const ArchiveInput& input, EntryCollector& collector,
                         std::size_t firstRecord, std::size_t endRecord, ArchiveRecordWalk& walk) {
    if (!walk.reader || walk.nextRecord > firstRecord) {
        collector.ThrowIfIncomplete(
            OpenArchiveRecords(walk, input.fd, input.bytes, ArchiveFormats::kAll));
    }
    collector.ThrowIfIncomplete(WalkArchiveRecords(walk, firstRecord, endRecord, collector));
}

// The same walk over the whole archive, in the child program: its events are replayed into
// the collector as they come, and the archive's time limit reaches the child too.
void VisitInChild(const ArchiveInput& input, const std::string& label, ArchiveBudget& budget,
                  const LoadControl& control, EntryCollector& collector) {
    const std::string program = FindCompanionProgram(kArchiveReaderProgram);
    if (program.empty()) {
        throw ToolMissing(kArchiveReaderMissing);
    }
    MemoryFile copy;
    const int fd = input.bytes != nullptr ? copy.Write(*input.bytes, label) : input.fd;
    ArchiveStreamReader answer(collector);
    // The archive's own time limit is the child's: budget.CheckTime() ends it.
    const ChildLimits limits{std::chrono::hours(24 * 365), control.archive.readerMemoryBytes};
    RunChildStreaming(
        program, {}, fd, limits, control, label,
        [&](std::string_view bytes) { answer.Feed(bytes); }, [&] { budget.CheckTime(); });
    const ArchiveWalkEnd end = answer.Finish();
    // libarchive says a refused allocation in its own words ("Couldn't allocate memory"):
    // in the child that is the limit reached, which is what the user should hear.
    if (end.kind != ArchiveWalkEnd::Kind::kComplete &&
        end.reason.find("allocate") != std::string::npos) {
        throw LoadError(label + ": stopped reading this archive: reading it needs more memory " +
                        "than the " + std::to_string(limits.memoryBytes >> 20) + " MB allowed");
    }
    collector.ThrowIfIncomplete(end);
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
    EntryCollector collector(label, budget, control, visit, unreadable, IsWantedEntry);
    ArchiveRecordWalk walk;
    const bool plainZip = VisitPlainZipEntries(
        input, label, budget, control, visit, preparer, [&](std::size_t record) {
            VisitWithLibarchive(input, collector, record, record + 1, walk);
        });
    if (plainZip) {
        return;
    }
    if (control.archive.readerInProcess) {
        walk = {};
        VisitWithLibarchive(input, collector, 0, SIZE_MAX, walk);
    } else {
        VisitInChild(input, label, budget, control, collector);
    }
}

void ReadArchiveMembers(const ArchiveInput& input, const std::string& label,
                        const std::function<bool(const std::string& name)>& wanted,
                        ArchiveBudget& budget, const LoadControl& control,
                        const ArchiveEntryVisitor& visit) {
    const std::function<void(const std::string&)> fail = [](const std::string& message) {
        throw LoadError(message);
    };
    EntryCollector collector(label, budget, control, visit, fail, wanted);
    // Word and OpenDocument files are zips: no other reader of libarchive's is let near them.
    ArchiveRecordWalk walk;
    collector.ThrowIfIncomplete(
        OpenArchiveRecords(walk, input.fd, input.bytes, ArchiveFormats::kZipOnly));
    collector.ThrowIfIncomplete(WalkArchiveRecords(walk, 0, SIZE_MAX, collector));
}

}  // namespace tallistro
