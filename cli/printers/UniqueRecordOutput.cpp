/*
 * Keeps the first copy of each distinct block and records where the later copies are. Workers call
 * FindDelivered under the shared lock to mark blocks that were already delivered. The delivering
 * thread's Add treats a marked block as a repeat without touching m_seen, and sends any other
 * block through AddLocked under the exclusive lock. Finish, for csv and jsonl only, writes each
 * held first copy with its grouped places.
 */
#include "UniqueRecordOutput.h"

#include <memory>
#include <mutex>

#include "RecordFormats.h"

namespace tallistro {

void UniqueRecordOutput::FindDelivered(PreparedBlocks& blocks) const {
    const std::shared_lock lock(m_seenLock);
    blocks.FindDelivered(
        [this](std::string_view key, std::uint64_t hash) { return m_seen.Find(key, hash); });
}

void UniqueRecordOutput::Add(const PreparedBlock& block, std::string& out,
                             std::vector<bool>* firstCopies) {
    bool first = false;
    // delivered is 0 when no delivered copy was found; otherwise it is one more than that copy's
    // distinct index, so 3 files this block under index 2.
    if (block.delivered != 0) {
        AddRepeat(block, block.delivered - 1);
    } else {
        const std::unique_lock lock(m_seenLock);
        first = AddLocked(block, out);
    }
    if (firstCopies != nullptr) {
        firstCopies->push_back(first);
    }
}

void UniqueRecordOutput::Add(const PreparedBlocks& blocks, std::string& out,
                             std::vector<bool>* firstCopies) {
    // Taken once a block needs it: a document of copies only needs no lock at all.
    std::unique_lock lock(m_seenLock, std::defer_lock);
    blocks.ForEach([&](const PreparedBlock& block) {
        bool first = false;
        if (block.delivered != 0) {
            AddRepeat(block, block.delivered - 1);
        } else {
            if (!lock.owns_lock()) {
                lock.lock();
            }
            first = AddLocked(block, out);
        }
        if (firstCopies != nullptr) {
            firstCopies->push_back(first);
        }
    });
}

void UniqueRecordOutput::AddRepeat(const PreparedBlock& block, std::uint64_t distinct) {
    ++m_removed;
    if (m_keepsPlaces) {
        m_copies->Add(distinct, block.file, block.line);
    }
}

bool UniqueRecordOutput::AddLocked(const PreparedBlock& block, std::string& out) {
    // FindDelivered does not mark a key repeated within one document, because the first one was
    // not yet delivered; m_seen catches it here and reports the index to file it under.
    const UniqueBlocks::Seen seen = m_seen.Add(block.key, block.hash);
    if (!seen.first) {
        AddRepeat(block, seen.index);
        return false;
    }
    if (m_settings.format == RecordFormat::Text) {
        out.append(block.formatted);
        ++m_textFirstCopies;
        return true;
    }
    // csv/jsonl: record i spans m_held from m_heldEnds[i-1] (0 for the first record) to
    // m_heldEnds[i]; fields of 40 then 25 bytes give ends 40 and 65.
    m_held.append(block.formatted);
    m_heldEnds.push_back(m_held.size());
    return true;
}

void UniqueRecordOutput::GroupCopies() {
    // Grouping happens once, after the last Add; both Copies and Finish may ask for it.
    if (!m_grouped) {
        m_copies->Group(m_seen.DistinctCount());
        m_grouped = true;
    }
}

SharedRecordCopies UniqueRecordOutput::Copies() {
    GroupCopies();
    return m_copies;
}

void UniqueRecordOutput::Finish(PrintBuffer& buffer) {
    if (m_settings.format == RecordFormat::Text) {
        return;
    }
    GroupCopies();
    const RecordCopies& copies = *m_copies;
    const bool csv = m_settings.format == RecordFormat::Csv;
    // JSON lines: each document's name escaped once, however many places it holds.
    std::vector<std::string> documentJson;
    if (!csv) {
        documentJson.reserve(copies.Documents().size());
        for (const std::string& name : copies.Documents()) {
            AppendJsonString(documentJson.emplace_back(), name);
        }
    }
    DuplicatePlaces duplicates;
    std::string& out = buffer.bytes();
    std::size_t heldBegin = 0;
    // Held record i goes with copies' number i, the order in which first copies were kept; a
    // stopped buffer ends the loop.
    for (std::size_t i = 0; i < m_heldEnds.size() && !buffer.Stopped(); ++i) {
        out.append(m_held, heldBegin, m_heldEnds[i] - heldBegin);
        heldBegin = m_heldEnds[i];
        if (csv) {
            copies.Places(i, duplicates);
            AppendCsvEnd(out, &duplicates);
        } else {
            const std::size_t count = copies.CopyCount(i);
            AppendJsonlPlacesOpen(out, copies.Count(i));
            for (std::size_t k = 0; k < count; ++k) {
                AppendJsonlPlace(out, documentJson[copies.CopyDocument(i, k)],
                                 copies.CopyLine(i, k), k == 0);
                buffer.Grew();  // a block copied on every page
            }
            AppendJsonlPlacesClose(out);
        }
        buffer.Grew();
    }
}

}  // namespace tallistro
