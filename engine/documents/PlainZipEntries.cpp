#include "PlainZipEntries.h"

#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "ZipDirectory.h"

namespace tallistro {

namespace {

// Below this many bytes of entries, threads cost more than they save.
constexpr std::uint64_t kParallelFromBytes = std::uint64_t{1} << 20;
// Inflated entries waiting for their turn take at most this much memory (one entry may be
// bigger; it then waits alone).
constexpr std::uint64_t kAheadBytes = std::uint64_t{64} << 20;

// Inflates (and prepares, given a preparer) the wanted records below `reachable` on worker
// threads, in record order, at most a few entries and kAheadBytes ahead of the caller.
// Everything else is inflated on the calling thread when it is taken. All members after
// m_abandoned are guarded by m_lock.
class InflatePipeline {
public:
    InflatePipeline(const ArchiveBytes& bytes, const std::vector<ZipRecord>& records,
                    const std::vector<bool>& wanted, std::size_t reachable, unsigned threads,
                    const EntryPreparer* preparer, const LoadControl& control)
        : m_bytes(bytes),
          m_records(records),
          m_wanted(wanted),
          m_reachable(reachable),
          m_aheadEntries(4 * static_cast<std::size_t>(threads) + 4),
          m_preparer(preparer != nullptr && preparer->prepare ? preparer : nullptr),
          m_workControl(control),
          m_slots(threads > 0 ? reachable : 0) {
        m_workControl.abandon = &m_abandoned;
        for (unsigned t = 0; t < threads; ++t) {
            m_workers.emplace_back([this] { WorkerLoop(); });
        }
    }

    ~InflatePipeline() {
        // Reached early only when the reading stops part way: what the workers hold is not
        // wanted any more, and a conversion in hand is stopped rather than waited for.
        m_abandoned.store(true, std::memory_order_relaxed);
        {
            std::lock_guard lock(m_lock);
            m_stopped = true;
        }
        m_spaceFree.notify_all();
        // the workers end the entry in hand; std::jthread joins them
    }

    InflatePipeline(const InflatePipeline&) = delete;
    InflatePipeline& operator=(const InflatePipeline&) = delete;

    // Record k's content, or the step its preparation made of it; false when its data is
    // damaged. Records are taken in order.
    bool Take(std::size_t k, std::string& out, std::function<void()>& step) {
        if (k >= m_slots.size()) {
            return m_callerInflater.Inflate(m_bytes, m_records[k], out);
        }
        std::unique_lock lock(m_lock);
        m_resultReady.wait(lock, [&] { return m_slots[k].done; });
        Slot slot = std::move(m_slots[k]);
        m_slots[k] = Slot{};
        m_aheadCount -= 1;
        m_aheadBytes -= m_records[k].size;
        lock.unlock();
        m_spaceFree.notify_all();
        if (slot.failure) {
            std::rethrow_exception(slot.failure);
        }
        out = std::move(slot.data);
        step = std::move(slot.step);
        return slot.ok;
    }

private:
    struct Slot {
        bool done = false;
        bool ok = false;
        std::string data;
        std::function<void()> step;  // what the preparer made of the data, if anything
        std::exception_ptr failure;  // out of memory, say: raised when the entry is taken
    };

    void WorkerLoop() {
        ZipInflater inflater;
        for (;;) {
            std::size_t k = 0;
            {
                std::unique_lock lock(m_lock);
                for (;;) {
                    while (m_next < m_reachable && !m_wanted[m_next]) {
                        ++m_next;
                    }
                    if (m_stopped || m_next >= m_reachable) {
                        return;
                    }
                    const std::uint64_t size = m_records[m_next].size;
                    if (m_aheadCount == 0 ||
                        (m_aheadCount < m_aheadEntries && m_aheadBytes + size <= kAheadBytes)) {
                        break;
                    }
                    m_spaceFree.wait(lock);
                }
                k = m_next++;
                m_aheadCount += 1;
                m_aheadBytes += m_records[k].size;
            }
            Slot slot;
            try {
                slot.ok = inflater.Inflate(m_bytes, m_records[k], slot.data);
                if (slot.ok && m_preparer != nullptr) {
                    slot.step = m_preparer->prepare(m_records[k].name, slot.data, m_workControl);
                }
            } catch (...) {
                slot.failure = std::current_exception();
            }
            slot.done = true;
            {
                std::lock_guard lock(m_lock);
                m_slots[k] = std::move(slot);
            }
            m_resultReady.notify_all();
        }
    }

    const ArchiveBytes& m_bytes;
    const std::vector<ZipRecord>& m_records;
    const std::vector<bool>& m_wanted;
    const std::size_t m_reachable;
    const std::size_t m_aheadEntries;
    const EntryPreparer* const m_preparer;  // null when entries are only inflated
    LoadControl m_workControl;              // the caller's, abandoned with the pipeline
    ZipInflater m_callerInflater;           // used by the calling thread only
    std::atomic<bool> m_abandoned{false};

    std::mutex m_lock;
    std::condition_variable m_spaceFree;
    std::condition_variable m_resultReady;
    std::vector<Slot> m_slots;     // slot k: record k's result, until taken
    std::size_t m_next = 0;        // the next record a worker takes
    std::size_t m_aheadCount = 0;  // entries started and not yet taken
    std::uint64_t m_aheadBytes = 0;
    bool m_stopped = false;
    std::vector<std::jthread> m_workers;  // last: they stop and join before the rest goes
};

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
    // Charges only grow, so no record past the point where the budget as it stands now runs
    // out can be read: those are never inflated ahead (a bomb costs no memory).
    std::size_t reachable = 0;
    std::uint64_t reachableBytes = 0;
    bool anySlow = false;  // an entry worth a thread whatever its size
    const std::uint64_t bytesLeft = budget.BytesLeft();
    const std::uint64_t entriesLeft = budget.EntriesLeft();
    for (; reachable < count && reachable < entriesLeft; ++reachable) {
        const std::uint64_t size = wanted[reachable] ? (*records)[reachable].size : 0;
        if (size > bytesLeft - reachableBytes) {
            break;
        }
        reachableBytes += size;
        anySlow = anySlow || (wanted[reachable] && preparer != nullptr && preparer->slow &&
                              preparer->slow((*records)[reachable].name));
    }
    const unsigned threads =
        reachableBytes >= kParallelFromBytes || anySlow ? std::thread::hardware_concurrency() : 0;
    InflatePipeline pipeline(bytes, *records, wanted, reachable, threads > 1 ? threads : 0,
                             preparer, control);

    for (std::size_t k = 0; k < count; ++k) {
        if (control.Cancelled()) {
            throw LoadCancelled(label + ": stopped");
        }
        const ZipRecord& record = (*records)[k];
        std::string data;
        std::function<void()> prepared;
        if (wanted[k] && k < reachable && !pipeline.Take(k, data, prepared)) {
            readWithLibarchive(k);
            continue;
        }
        budget.ChargeEntry();
        if (!wanted[k]) {
            continue;
        }
        budget.ChargeBytes(record.size);  // throws for the archive whose budget it breaks
        if (k >= reachable && !pipeline.Take(k, data, prepared)) {
            // Not reached: a record beyond `reachable` breaks the budget above.
            throw LoadError(label + "!/" + record.name + ": the entry's data is damaged");
        }
        if (prepared) {
            prepared();
        } else {
            visit(record.name, std::move(data));
        }
    }
    return true;
}

}  // namespace tallistro
