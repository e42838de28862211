#pragma once
// The regular-file entries of an archive, in the archive's order, through libarchive (zip,
// tar with any compression, 7z...), with the guard against archive bombs: every archive
// has a budget of expanded bytes and entries, charged also to every archive around it, and
// reading stops at the first archive whose budget runs out.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "LoadControl.h"

namespace tallistro {

class ArchiveBudget {
public:
    // size: the archive's own size in bytes. outer: the budget of the archive holding this
    // one, or null.
    ArchiveBudget(std::string label, std::uint64_t size, const ArchiveLimits& limits,
                  ArchiveBudget* outer);

    // Both throw ArchiveOverLimit for the innermost archive that cannot take the charge.
    void ChargeEntry();
    void ChargeBytes(std::uint64_t bytes);
    // Bytes this archive may still expand to (the least over the archives around it too).
    std::uint64_t BytesLeft() const;
    // Entries this archive may still hold (the least over the archives around it too).
    std::uint64_t EntriesLeft() const;

    // Throws ArchiveOverLimit for the outermost archive whose time is up.
    void CheckTime() const;

    const std::string& label() const { return m_label; }
    std::uint64_t byteLimit() const { return m_byteLimit; }

private:
    std::string m_label;
    std::uint64_t m_byteLimit;
    std::uint64_t m_entryLimit;
    std::uint64_t m_bytes = 0;
    std::uint64_t m_entries = 0;
    std::chrono::steady_clock::time_point m_deadline;
    std::chrono::seconds m_timeLimit;  // as the note says it
    ArchiveBudget* m_outer;
};

// An archive's budget is spent; what() names that archive and says why.
class ArchiveOverLimit : public LoadError {
public:
    ArchiveOverLimit(const std::string& message, const ArchiveBudget* budget)
        : LoadError(message), m_budget(budget) {}
    const ArchiveBudget* budget() const { return m_budget; }

private:
    const ArchiveBudget* m_budget;
};

// Where an archive's bytes come from: an open file, or memory (an entry of another archive).
struct ArchiveInput {
    int fd = -1;
    const std::string* bytes = nullptr;
};

// One entry: its path inside the archive and its whole content. The callback may keep the
// bytes (they are moved in).
using ArchiveEntryVisitor = std::function<void(const std::string& name, std::string bytes)>;

// What a reader may do with an entry ahead of its turn, on a worker thread, while the entries
// before it are still being visited. `prepare` is called on worker threads, several at once,
// with the entry's name, content and a LoadControl that also says when the work is no longer
// wanted; it may take the content and return the step that the entry's turn then runs on
// the calling thread in place of the visit, or return nothing (the content left as it was)
// to have the entry visited as usual. `slow` names the entries worth a thread whatever
// their size (converted by a child process, say).
struct EntryPreparer {
    std::function<bool(const std::string& name)> slow;
    std::function<std::function<void()>(const std::string& name, std::string& bytes,
                                        const LoadControl& control)>
        prepare;
};

// The child program that reads archives other than plain zips, and what is said without it.
inline constexpr char kArchiveReaderProgram[] = "tallistro-unpack";
inline constexpr char kArchiveReaderMissing[] =
    "archives other than zip cannot be read: the program tallistro-unpack is missing beside "
    "this one (reinstall Tallistro)";

// True for the "__MACOSX/" resource copies that archives made on macOS hold beside each file.
bool IsResourceCopy(const std::string& name);

// Visits the regular files of the archive in order (folders, links and the "__MACOSX/"
// resource copies of macOS are left out). A plain zip is read in this process; any other
// archive is read by libarchive in a child process (converters/unpack) under
// control.archive.readerMemoryBytes of address space, its entries streamed back, so a format
// reader that cannot be bounded here cannot take the program's memory (ToolMissing when the
// child program is not installed). An entry whose data cannot be read (encrypted,
// say) goes to `unreadable` with a message naming "LABEL!/ENTRY", and the walk goes on. Throws
// LoadError("LABEL: reason") when the input is no archive libarchive knows, ArchiveOverLimit,
// LoadCancelled. An archive that breaks off after some entries ends the walk with a LoadError too;
// entries visited before stand. A plain zip's entries are inflated ahead on worker threads
// (PlainZipEntries.h), and prepared there too when a preparer is given; the visits and the
// prepared entries' steps stay on the calling thread, in the archive's order.
void VisitArchiveEntries(const ArchiveInput& input, const std::string& label, ArchiveBudget& budget,
                         const LoadControl& control, const ArchiveEntryVisitor& visit,
                         const std::function<void(const std::string& message)>& unreadable,
                         const EntryPreparer* preparer = nullptr);

// The content of every entry of a zip that `wanted` names, visited in the archive's order
// (the parts of a Word or OpenDocument file). Same errors.
void ReadArchiveMembers(const ArchiveInput& input, const std::string& label,
                        const std::function<bool(const std::string& name)>& wanted,
                        ArchiveBudget& budget, const LoadControl& control,
                        const ArchiveEntryVisitor& visit);

}  // namespace tallistro
