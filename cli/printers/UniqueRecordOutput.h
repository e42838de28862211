#pragma once
// The ordered part of --unique: documents' prepared blocks handed in input order, the first
// copy of each distinct block kept.
//
// Text: a first copy is written at once; only the distinct keys are held. CSV and JSON
// lines: the first copy carries the count and the other places, which are known only when
// the last file has been read, and standard output cannot be rewritten. So the first
// copies' formatted fields are held until Finish (the record without its end, as the
// workers made it), each later copy adds 16 bytes (its place), and each document that holds
// a later copy its name once. Nothing else is held.
//
// Workers look the keys of a document they prepared up among the blocks delivered so far
// (FindDelivered); the delivering thread adds to them. m_seenLock guards m_seen: shared for
// the workers' look-ups, exclusive while the delivering thread adds.

#include <cstdint>
#include <deque>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

#include "PreparedBlocks.h"
#include "PrintBuffer.h"
#include "RecordOutput.h"
#include "UniqueBlocks.h"

namespace tallistro {

class UniqueRecordOutput {
public:
    explicit UniqueRecordOutput(const RecordSettings& settings) : m_settings(settings) {}

    // Workers: marks each block of the document that has a copy among the blocks delivered
    // so far, which it can then never be the first of.
    void FindDelivered(PreparedBlocks& blocks) const;

    // Adds one block. A first copy's text goes to out (text format) or is held (csv, jsonl).
    // firstCopies, when not null, is told whether the block is a first copy.
    void Add(const PreparedBlock& block, std::string& out, std::vector<bool>* firstCopies);
    // The same for each block of a prepared document, in order.
    void Add(const PreparedBlocks& blocks, std::string& out, std::vector<bool>* firstCopies);
    // CSV/JSON lines: writes the first copies with their counts and places, in the order
    // first seen, as out grows; called once, at the end. Stops once out has.
    void Finish(PrintBuffer& out);

    std::size_t removed() const { return m_removed; }

private:
    struct Repeat {
        std::uint64_t line = 0;
        std::uint32_t distinct = 0;  // the first copy's index
        std::uint32_t document = 0;  // in m_documents
    };
    static_assert(sizeof(Repeat) == 16, "a later copy costs 16 bytes");

    std::uint32_t DocumentIndex(std::string_view name);
    // Adds a block whose key is not known to be delivered; called with m_seenLock held
    // exclusively. True when it is a first copy.
    bool AddLocked(const PreparedBlock& block, std::string& out);
    void AddRepeat(const PreparedBlock& block, std::uint64_t distinct);

    RecordSettings m_settings;
    mutable std::shared_mutex m_seenLock;
    UniqueBlocks m_seen;  // guarded by m_seenLock
    std::string m_held;   // the first copies' fields back to back
    std::vector<std::uint64_t> m_heldEnds;
    std::deque<Repeat> m_repeats;          // in input order; grows without moving what it holds
    std::vector<std::string> m_documents;  // names of the documents holding later copies
    std::size_t m_removed = 0;
};

}  // namespace tallistro
