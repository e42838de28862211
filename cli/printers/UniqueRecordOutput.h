#pragma once
// The ordered part of --unique: documents' prepared blocks handed in input order, the first
// copy of each distinct block kept.
//
// Text: a first copy is written at once; only the distinct keys are held. CSV and JSON
// lines: the first copy carries the count and the other places, which are known only when
// the last file has been read, and standard output cannot be rewritten. So the first
// copies' formatted fields are held until Finish (the record without its end, as the
// workers made it), and each later copy's place is held in RecordCopies (16 bytes, and each
// document that holds a later copy its name once). Nothing else is held. The places are
// held in the text format too when the workbook is written, whose Records sheet has them.
//
// Workers look the keys of a document they prepared up among the blocks delivered so far
// (FindDelivered); the delivering thread adds to them. m_seenLock guards m_seen: shared for
// the workers' look-ups, exclusive while the delivering thread adds.

#include <cstdint>
#include <memory>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

#include "PreparedBlocks.h"
#include "PrintBuffer.h"
#include "RecordCopies.h"
#include "RecordOutput.h"
#include "UniqueBlocks.h"

namespace tallistro {

class UniqueRecordOutput {
public:
    // keepsPlaces: the later copies' places are wanted even in the text format (--xlsx).
    explicit UniqueRecordOutput(const RecordSettings& settings, bool keepsPlaces = false)
        : m_settings(settings),
          m_keepsPlaces(keepsPlaces || settings.format != RecordFormat::Text) {}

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
    // Once every block is added: the places of each first copy's later copies, numbered as
    // the first copies were kept (empty unless places are kept).
    SharedRecordCopies Copies();

    std::size_t removed() const { return m_removed; }
    // The delivering thread: blocks added so far, first copies or not.
    std::size_t added() const { return m_removed + m_heldEnds.size() + m_textFirstCopies; }

private:
    // Adds a block whose key is not known to be delivered; called with m_seenLock held
    // exclusively. True when it is a first copy.
    bool AddLocked(const PreparedBlock& block, std::string& out);
    void AddRepeat(const PreparedBlock& block, std::uint64_t distinct);
    void GroupCopies();

    RecordSettings m_settings;
    bool m_keepsPlaces;
    mutable std::shared_mutex m_seenLock;
    UniqueBlocks m_seen;  // guarded by m_seenLock
    std::string m_held;   // the first copies' fields back to back
    std::vector<std::uint64_t> m_heldEnds;
    std::shared_ptr<RecordCopies> m_copies = std::make_shared<RecordCopies>();
    bool m_grouped = false;  // m_copies is grouped: no block is added after
    std::size_t m_removed = 0;
    std::size_t m_textFirstCopies = 0;  // first copies written at once (the text format)
};

}  // namespace tallistro
