#pragma once
// Where the later copies of each kept record were: the part of a record that --unique adds
// (count and also) and the workbook's "Copies" sheet. Filled by whoever keeps the first
// copies (the command's --unique, the window's "Remove Duplicate Blocks", merge) and read by
// every output, so csv, jsonl and the workbook name the places the same way.
//
// Copies arrive in input order, each with the number of its record (the first copy's place
// among the kept records); Group then orders them by record, keeping input order within a
// record. A copy costs 16 bytes before and after grouping; a document's name is held once
// for each run of copies in it (consecutive copies in one document share it).
//
// Invariant after Group: the copies of record r are m_grouped[m_groupEnds[r] ..
// m_groupEnds[r + 1]), and every copy's record is below RecordCount().

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "RecordFormats.h"

namespace tallistro {

class RecordCopies {
public:
    // Before Group: a later copy of record `record`, found at file:line.
    void Add(std::size_t record, std::string_view file, std::uint64_t line);
    // Orders the copies by record for `records` kept records (a record beyond the copies'
    // has none). Called once, after the last Add.
    void Group(std::size_t records);

    std::size_t RecordCount() const { return m_groupEnds.empty() ? 0 : m_groupEnds.size() - 1; }
    std::size_t CopyCount(std::size_t record) const {
        return record < RecordCount() ? m_groupEnds[record + 1] - m_groupEnds[record] : 0;
    }
    // Copies in all, the record itself included: the `count` column.
    std::uint64_t Count(std::size_t record) const { return 1 + CopyCount(record); }
    std::size_t TotalCopies() const { return m_grouped.size(); }

    // The k-th copy of a record, k < CopyCount(record).
    std::string_view CopyFile(std::size_t record, std::size_t k) const {
        return m_documents[Copy(record, k).document];
    }
    std::uint64_t CopyLine(std::size_t record, std::size_t k) const { return Copy(record, k).line; }
    std::uint32_t CopyDocument(std::size_t record, std::size_t k) const {
        return Copy(record, k).document;
    }
    const std::vector<std::string>& Documents() const { return m_documents; }
    std::size_t CapacityBytes() const {
        std::size_t bytes = m_groupEnds.capacity() * sizeof(std::size_t) +
                            m_grouped.capacity() * sizeof(Place) +
                            m_pending.size() * sizeof(Pending);
        for (const std::string& name : m_documents) {
            bytes += sizeof(std::string) + name.capacity();
        }
        return bytes;
    }
    // The record of the copy numbered `index` among all copies, record by record.
    std::size_t RecordOfCopy(std::size_t index) const;
    std::size_t FirstCopy(std::size_t record) const { return m_groupEnds[record]; }

    // The copies of the given records, renumbered 0, 1, 2… in that order (grouped).
    RecordCopies Select(const std::vector<std::uint32_t>& records) const;

    // The place of a copy as every output writes it: "file:line".
    void AppendPlace(std::string& out, std::size_t record, std::size_t k) const;
    // count and every place, for the csv and jsonl writers.
    void Places(std::size_t record, DuplicatePlaces& places) const;
    // The workbook's `also` cell: the places joined by LF as the csv's cell holds them, but at
    // most `most` of them and never more than `characters` characters; what is left out is
    // said by a last line "… and N more".
    void AppendAlsoCell(std::string& out, std::size_t record, std::size_t most,
                        std::size_t characters) const;

private:
    struct Pending {
        std::uint64_t line = 0;
        std::uint32_t record = 0;
        std::uint32_t document = 0;
    };
    static_assert(sizeof(Pending) == 16, "a later copy costs 16 bytes");
    struct Place {
        std::uint64_t line;
        std::uint32_t document;
    };

    const Place& Copy(std::size_t record, std::size_t k) const {
        return m_grouped[m_groupEnds[record] + k];
    }

    std::deque<Pending> m_pending;  // grows without moving what it holds
    std::vector<std::string> m_documents;
    std::vector<std::size_t> m_groupEnds;
    std::vector<Place> m_grouped;
};

using SharedRecordCopies = std::shared_ptr<const RecordCopies>;

}  // namespace tallistro
