#pragma once
// Compact storage for many result rows: one text buffer holding every row back to back and
// the end offset of each row. About 8 bytes per row beyond the text itself, one allocation
// pattern for millions of rows, and rows stay addressable by index.
//
// Invariant: m_ends is non-decreasing and m_ends.back() == m_text.size().

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "RowSink.h"

namespace tallistro {

class RowArena final : public RowSink {
public:
    void AppendRow(std::string_view row) override {
        m_text.append(row);
        m_ends.push_back(m_text.size());
    }

    std::size_t size() const { return m_ends.size(); }
    bool empty() const { return m_ends.empty(); }

    std::string_view Row(std::size_t index) const {
        const std::uint64_t begin = index == 0 ? 0 : m_ends[index - 1];
        return std::string_view(m_text).substr(begin, m_ends[index] - begin);
    }

    // Gives back the spare capacity that growing left, so a finished batch holds only its rows.
    void ShrinkToFit() {
        m_text.shrink_to_fit();
        m_ends.shrink_to_fit();
    }

    void Clear() {
        std::string().swap(m_text);
        std::vector<std::uint64_t>().swap(m_ends);
    }

    // Bytes held, for memory accounting.
    std::size_t CapacityBytes() const {
        return m_text.capacity() + m_ends.capacity() * sizeof(std::uint64_t);
    }

private:
    std::string m_text;
    std::vector<std::uint64_t> m_ends;
};

}  // namespace tallistro
