#include "PlainZipEntries.h"

#include <atomic>
#include <optional>
#include <vector>

#include "OrderedWork.h"
#include "ZipDirectory.h"

namespace tallistro {

namespace {

// Below this many bytes of entries, threads cost more than they save.
constexpr std::uint64_t kParallelFromBytes = std::uint64_t{1} << 20;
// Inflated entries waiting for their turn take at most this much memory (one entry may be
// bigger; it then waits alone).
constexpr std::uint64_t kAheadBytes = std::uint64_t{64} << 20;

// What one wanted record gives: its content, or the step its preparation made of it; ok is
// false when its data is not what the directory says.
struct InflatedEntry {
    bool ok = false;
    std::string data;
    std::function<void()> step;
};

// Each thread keeps its decompressor from entry to entry.
ZipInflater& ThreadInflater() {
    thread_local ZipInflater inflater;
    return inflater;
}

// The records below this index can all be read within the budget as it stands now; charges
// only grow, so none beyond it is ever inflated ahead (a bomb costs no memory). slow: set
// when an entry among them is worth a thread whatever its size.
std::size_t ReachableRecords(const std::vector<ZipRecord>& records, const std::vector<bool>& wanted,
                             const ArchiveBudget& budget, const EntryPreparer* preparer,
                             std::uint64_t& reachableBytes, bool& slow) {
    const std::uint64_t bytesLeft = budget.BytesLeft();
    const std::uint64_t entriesLeft = budget.EntriesLeft();
    std::size_t reachable = 0;
    for (; reachable < records.size() && reachable < entriesLeft; ++reachable) {
        const std::uint64_t size = wanted[reachable] ? records[reachable].size : 0;
        if (size > bytesLeft - reachableBytes) {
            break;
        }
        reachableBytes += size;
        slow = slow || (wanted[reachable] && preparer != nullptr && preparer->slow &&
                        preparer->slow(records[reachable].name));
    }
    return reachable;
}

// An entry beyond what was read ahead (the damaged entries before it were charged only what
// they held), inflated in its turn: a size past the budget stops the archive before anything
// is made room for. False when its data is damaged, which goes the way of the entries read
// ahead.
bool InflateInTurn(const ArchiveBytes& bytes, const ZipRecord& record, ArchiveBudget& budget,
                   std::string& data) {
    if (record.size > budget.BytesLeft()) {
        budget.ChargeEntry();
        budget.ChargeBytes(record.size);  // throws for the archive whose budget it breaks
    }
    return ThreadInflater().Inflate(bytes, record, data);
}

}  // namespace

bool VisitPlainZipEntries(const ArchiveInput& input, const std::string& label,
                          ArchiveBudget& budget, const LoadControl& control,
                          const ArchiveEntryVisitor& visit, const EntryPreparer* preparer,
                          const std::function<void(std::size_t record)>& readWithLibarchive) {
    const ArchiveBytes bytes(input);
    const std::optional<std::vector<ZipRecord>> records = ReadPlainZipDirectory(bytes);
    if (!records) {
        return false;
    }
    const std::size_t count = records->size();
    std::vector<bool> wanted(count);
    for (std::size_t k = 0; k < count; ++k) {
        wanted[k] = (*records)[k].regular && !IsResourceCopy((*records)[k].name);
    }
    std::uint64_t reachableBytes = 0;
    bool slow = false;
    const std::size_t reachable =
        ReachableRecords(*records, wanted, budget, preparer, reachableBytes, slow);
    const bool spread =
        (reachableBytes >= kParallelFromBytes || slow) && control.workers != nullptr;
    // Entries are prepared only where they are read ahead; on the calling thread they are
    // visited in their turn.
    WorkerPool* const workers = spread ? control.workers : nullptr;
    const EntryPreparer* const prepare =
        workers != nullptr && preparer != nullptr && preparer->prepare ? preparer : nullptr;

    // Work started ahead and no longer wanted (the reading stopped part way) ends as a
    // cancelled load does, so a conversion in hand is stopped rather than waited for.
    std::atomic<bool> abandoned{false};
    LoadControl workControl = control;
    workControl.abandon = &abandoned;
    const auto inflate = [&](std::size_t k, bool) {
        InflatedEntry entry;
        if (!wanted[k] || (*records)[k].size > control.archive.entryBytes) {
            return entry;  // one too large is left to the libarchive walk, which notes it
        }
        entry.ok = ThreadInflater().Inflate(bytes, (*records)[k], entry.data);
        if (entry.ok && prepare != nullptr) {
            entry.step = prepare->prepare((*records)[k].name, entry.data, workControl);
        }
        return entry;
    };
    OrderedWork<InflatedEntry> ahead(
        workers, reachable,
        {4 * static_cast<std::size_t>(workers != nullptr ? workers->Threads() : 0) + 4,
         kAheadBytes},
        inflate, [&](std::size_t k) { return wanted[k] ? (*records)[k].size : 0; });
    const struct AbandonOnExit {
        std::atomic<bool>& flag;
        ~AbandonOnExit() { flag.store(true, std::memory_order_relaxed); }
    } abandonOnExit{abandoned};

    for (std::size_t k = 0; k < count; ++k) {
        if (control.Cancelled()) {
            throw LoadCancelled(label + ": stopped");
        }
        const ZipRecord& record = (*records)[k];
        InflatedEntry entry = k < reachable ? ahead.Take() : InflatedEntry{};
        if (wanted[k] && k >= reachable && record.size <= control.archive.entryBytes) {
            entry.ok = InflateInTurn(bytes, record, budget, entry.data);
        }
        if (wanted[k] && !entry.ok) {
            readWithLibarchive(k);
            continue;
        }
        budget.ChargeEntry();
        if (!wanted[k]) {
            continue;
        }
        budget.ChargeBytes(record.size);  // throws for the archive whose budget it breaks
        if (entry.step) {
            entry.step();
        } else {
            visit(record.name, std::move(entry.data));
        }
    }
    return true;
}

}  // namespace tallistro
