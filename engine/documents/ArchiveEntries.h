#pragma once
// The regular-file entries of an archive, in the archive's order, through libarchive (zip,
// tar with any compression, 7z...), with the guard against archive bombs: every archive
// has a budget of expanded bytes and entries, charged also to every archive around it, and
// reading stops at the first archive whose budget runs out.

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

    const std::string& label() const { return m_label; }
    std::uint64_t byteLimit() const { return m_byteLimit; }

private:
    std::string m_label;
    std::uint64_t m_byteLimit;
    std::uint64_t m_entryLimit;
    std::uint64_t m_bytes = 0;
    std::uint64_t m_entries = 0;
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

// True for the "__MACOSX/" resource copies that archives made on macOS hold beside each file.
bool IsResourceCopy(const std::string& name);

// Visits the regular files of the archive in order (folders, links and the "__MACOSX/"
// resource copies of macOS are left out). An entry whose data cannot be read (encrypted,
// say) goes to `unreadable` with a message naming "LABEL!/ENTRY", and the walk goes on. Throws
// LoadError("LABEL: reason") when the input is no archive libarchive knows, ArchiveOverLimit,
// LoadCancelled. An archive that breaks off after some entries ends the walk with a LoadError too;
// entries visited before stand. A plain zip's entries are inflated ahead on worker threads
// (PlainZipEntries.h); the visits stay on the calling thread.
void VisitArchiveEntries(const ArchiveInput& input, const std::string& label, ArchiveBudget& budget,
                         const LoadControl& control, const ArchiveEntryVisitor& visit,
                         const std::function<void(const std::string& message)>& unreadable);

// The content of one named entry (such as "word/document.xml"), or nothing when the archive
// has no such entry. Same errors.
bool ReadArchiveMember(const ArchiveInput& input, const std::string& label,
                       const std::string& member, ArchiveBudget& budget, const LoadControl& control,
                       std::string& bytes);

}  // namespace tallistro
