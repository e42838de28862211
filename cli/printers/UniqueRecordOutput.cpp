#include "UniqueRecordOutput.h"

#include <memory>
#include <mutex>

#include "RecordFormats.h"

namespace tallistro {

std::uint32_t UniqueRecordOutput::DocumentIndex(std::string_view name) {
    if (m_documents.empty() || m_documents.back() != name) {
        m_documents.emplace_back(name);
    }
    return static_cast<std::uint32_t>(m_documents.size() - 1);
}

void UniqueRecordOutput::FindDelivered(PreparedBlocks& blocks) const {
    const std::shared_lock lock(m_seenLock);
    blocks.FindDelivered(
        [this](std::string_view key, std::uint64_t hash) { return m_seen.Find(key, hash); });
}

void UniqueRecordOutput::Add(const PreparedBlock& block, std::string& out,
                             std::vector<bool>* firstCopies) {
    bool first = false;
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
    if (m_settings.format != RecordFormat::Text) {
        m_repeats.push_back(
            {block.line, static_cast<std::uint32_t>(distinct), DocumentIndex(block.file)});
    }
}

bool UniqueRecordOutput::AddLocked(const PreparedBlock& block, std::string& out) {
    const UniqueBlocks::Seen seen = m_seen.Add(block.key, block.hash);
    if (!seen.first) {
        AddRepeat(block, seen.index);
        return false;
    }
    if (m_settings.format == RecordFormat::Text) {
        out.append(block.formatted);
        return true;
    }
    m_held.append(block.formatted);
    m_heldEnds.push_back(m_held.size());
    return true;
}

void UniqueRecordOutput::Finish(PrintBuffer& buffer) {
    if (m_settings.format == RecordFormat::Text) {
        return;
    }
    // The later copies grouped by their first copy, keeping input order within a group:
    // read in input order and each written at its group's next place, so the reads are
    // sequential and the writes go to one spot a group (the places are then read in order).
    // Each is let go of as soon as it is placed, so the places take no more room than the
    // later copies did.
    std::vector<std::size_t> groupEnds(m_heldEnds.size() + 1, 0);
    for (const Repeat& repeat : m_repeats) {
        ++groupEnds[repeat.distinct + 1];
    }
    for (std::size_t i = 1; i < groupEnds.size(); ++i) {
        groupEnds[i] += groupEnds[i - 1];
    }
    struct Place {
        std::uint64_t line;
        std::uint32_t document;
    };
    const auto grouped = std::make_unique_for_overwrite<Place[]>(m_repeats.size());
    {
        std::vector<std::size_t> next(groupEnds.begin(), groupEnds.end() - 1);
        for (; !m_repeats.empty(); m_repeats.pop_front()) {
            const Repeat& repeat = m_repeats.front();
            grouped[next[repeat.distinct]++] = {repeat.line, repeat.document};
        }
    }
    const bool csv = m_settings.format == RecordFormat::Csv;
    // JSON lines: each document's name escaped once, however many places it holds.
    std::vector<std::string> documentJson;
    if (!csv) {
        documentJson.reserve(m_documents.size());
        for (const std::string& name : m_documents) {
            AppendJsonString(documentJson.emplace_back(), name);
        }
    }
    DuplicatePlaces duplicates;
    std::string& out = buffer.bytes();
    std::size_t heldBegin = 0;
    for (std::size_t i = 0; i < m_heldEnds.size() && !buffer.Stopped(); ++i) {
        out.append(m_held, heldBegin, m_heldEnds[i] - heldBegin);
        heldBegin = m_heldEnds[i];
        const std::size_t first = groupEnds[i];
        const std::size_t count = groupEnds[i + 1] - first;
        if (csv) {
            duplicates.count = 1 + count;
            duplicates.also.resize(count);
            for (std::size_t k = 0; k < count; ++k) {
                const Place& repeat = grouped[first + k];
                std::string& place = duplicates.also[k];
                place.assign(m_documents[repeat.document]).push_back(':');
                place.append(std::to_string(repeat.line));
            }
            AppendCsvEnd(out, &duplicates);
        } else {
            AppendJsonlPlacesOpen(out, 1 + count);
            for (std::size_t k = 0; k < count; ++k) {
                const Place& repeat = grouped[first + k];
                AppendJsonlPlace(out, documentJson[repeat.document], repeat.line, k == 0);
                buffer.Grew();  // a block copied on every page
            }
            AppendJsonlPlacesClose(out);
        }
        buffer.Grew();
    }
}

}  // namespace tallistro
