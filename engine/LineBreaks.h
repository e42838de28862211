#pragma once
// Line boundaries in a text whose lines are separated by CR LF only.
//
// A lone CR or a lone LF is part of its line. These helpers are the one place that
// knows this rule; the block-list modes and the row scanner both use them.

#include <cstdint>
#include <cstring>
#include <string_view>

namespace tallistro {

// The CR of the first CR LF pair that starts at or after from, or end.
inline const char* FindCrLf(const char* from, const char* end) noexcept {
    if (end - from < 2) {
        return end;
    }
    const char* p = from + 1;  // a pair's LF is at least one byte after from
    while (p < end) {
        const void* lf = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
        if (lf == nullptr) {
            return end;
        }
        const char* q = static_cast<const char*>(lf);
        if (q[-1] == '\r') {
            return q - 1;
        }
        p = q + 1;
    }
    return end;
}

// The start of the line that holds position pos - 1 (pos > lo), or of the line starting at
// pos: the byte after the last CR LF pair lying wholly inside [lo, pos), or lo.
inline const char* FindLineStart(const char* lo, const char* pos) noexcept {
    const char* p = pos;
    while (p - lo >= 2) {
        const void* lf = memrchr(lo + 1, '\n', static_cast<std::size_t>(p - (lo + 1)));
        if (lf == nullptr) {
            return lo;
        }
        const char* q = static_cast<const char*>(lf);
        if (q[-1] == '\r') {
            return q + 1;
        }
        p = q;
    }
    return lo;
}

// CR LF pairs in text[from, to); from is a line start, so no pair straddles it. Block
// records count the lines between state lines with this, so it is one vectorised pass.
std::uint64_t CountLineBreaks(std::string_view text, std::size_t from, std::size_t to) noexcept;

// The 1-based number of each state line, for state lines marked in text order: counts only
// the breaks since the previous one. A different text, or a line before the last one,
// starts the count again from the text's start.
class StateLineNumbers {
public:
    std::uint64_t NumberOf(std::string_view text, std::size_t lineStart) noexcept {
        if (text.data() != m_text || lineStart < m_countedTo) {
            m_text = text.data();
            m_countedTo = 0;
            m_lineNumber = 1;
        }
        m_lineNumber += CountLineBreaks(text, m_countedTo, lineStart);
        m_countedTo = lineStart;
        return m_lineNumber;
    }
    // Forget the text, so that a new text at the same address counts from its start.
    void Restart() noexcept { m_text = nullptr; }

private:
    const char* m_text = nullptr;  // the text being counted; compared, never read
    std::size_t m_countedTo = 0;
    std::uint64_t m_lineNumber = 1;
};

}  // namespace tallistro
