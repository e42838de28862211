#include "RecordCopies.h"

#include <algorithm>
#include <charconv>

#include "TextDecoder.h"

namespace tallistro {

namespace {}  // namespace

void RecordCopies::Add(std::size_t record, std::string_view file, std::uint64_t line) {
    if (m_documents.empty() || m_documents.back() != file) {
        m_documents.emplace_back(file);
    }
    m_pending.push_back({line, static_cast<std::uint32_t>(record),
                         static_cast<std::uint32_t>(m_documents.size() - 1)});
}

void RecordCopies::Group(std::size_t records) {
    for (const Pending& copy : m_pending) {
        records = std::max<std::size_t>(records, std::size_t{copy.record} + 1);
    }
    // Counted, then each copy written at its record's next place: the reads are sequential
    // and the writes go to one spot a record. Each pending copy is let go of as soon as it is
    // placed, so the two forms never both hold every copy.
    m_groupEnds.assign(records + 1, 0);
    for (const Pending& copy : m_pending) {
        ++m_groupEnds[copy.record + 1];
    }
    for (std::size_t i = 1; i < m_groupEnds.size(); ++i) {
        m_groupEnds[i] += m_groupEnds[i - 1];
    }
    m_grouped.resize(m_pending.size());
    std::vector<std::size_t> next(m_groupEnds.begin(), m_groupEnds.end() - 1);
    for (; !m_pending.empty(); m_pending.pop_front()) {
        const Pending& copy = m_pending.front();
        m_grouped[next[copy.record]++] = {copy.line, copy.document};
    }
    std::deque<Pending>().swap(m_pending);
}

std::size_t RecordCopies::RecordOfCopy(std::size_t index) const {
    // The last record whose copies start at or before index (records without copies share
    // their start with the next).
    const auto after = std::upper_bound(m_groupEnds.begin(), m_groupEnds.end(), index);
    return static_cast<std::size_t>(after - m_groupEnds.begin()) - 1;
}

RecordCopies RecordCopies::Select(const std::vector<std::uint32_t>& records) const {
    RecordCopies chosen;
    for (std::size_t k = 0; k < records.size(); ++k) {
        for (std::size_t copy = 0; copy < CopyCount(records[k]); ++copy) {
            chosen.Add(k, CopyFile(records[k], copy), CopyLine(records[k], copy));
        }
    }
    chosen.Group(records.size());
    return chosen;
}

void RecordCopies::AppendPlace(std::string& out, std::size_t record, std::size_t k) const {
    const Place& copy = Copy(record, k);
    out.append(m_documents[copy.document]).push_back(':');
    char digits[20];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, copy.line).ptr);
}

void RecordCopies::Places(std::size_t record, DuplicatePlaces& places) const {
    const std::size_t copies = CopyCount(record);
    places.count = 1 + copies;
    places.also.resize(copies);
    for (std::size_t k = 0; k < copies; ++k) {
        places.also[k].clear();
        AppendPlace(places.also[k], record, k);
    }
}

void RecordCopies::AppendAlsoCell(std::string& out, std::size_t record, std::size_t most,
                                  std::size_t characters) const {
    const std::size_t copies = CopyCount(record);
    // Room is kept for the last line whatever it says; "… and N more" is at most 32 characters.
    const std::size_t budget = characters > 32 ? characters - 32 : 0;
    std::size_t used = 0;
    std::size_t shown = 0;
    std::string place;
    for (; shown < copies && shown < most; ++shown) {
        place.clear();
        AppendPlace(place, record, shown);
        const std::size_t length = CountCharacters(place) + (shown != 0 ? 1 : 0);
        if (used + length > budget) {
            break;
        }
        if (shown != 0) {
            out.push_back('\n');
        }
        out.append(place);
        used += length;
    }
    if (shown < copies) {
        if (shown != 0) {
            out.push_back('\n');
        }
        out.append("\xE2\x80\xA6 and ").append(std::to_string(copies - shown)).append(" more");
    }
}

}  // namespace tallistro
