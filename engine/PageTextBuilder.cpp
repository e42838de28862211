/*
 * Builds a page's plain text from a stream of layout events, collapsing white space in CSS
 * fashion. Text splits each text node into line feeds, space runs and content pieces. A space is
 * held pending and written only before later content on the same line, so spaces at a line's start
 * or end vanish. Block boundaries only record how many CR LF pairs are owed, and Emit writes them
 * before the next piece. Case transforms learn from m_afterWordCharacter whether the previous
 * piece ended in a word character.
 */
#include "PageTextBuilder.h"

#include <algorithm>

#include "TextCase.h"

namespace tallistro {

namespace {

// CSS white space: space, tab and line feed (the parser has turned CR and CR LF into line
// feeds; a stray CR is treated alike). A form feed is not white space in CSS and stays.
bool IsSpaceOrTab(char c) {
    return c == ' ' || c == '\t';
}
bool IsLineFeed(char c) {
    return c == '\n' || c == '\r';
}

}  // namespace

void PageTextBuilder::EndLine() {
    m_pendingSpace = PendingSpace::None;
    m_lineHasContent = false;
    m_afterWordCharacter = false;
}

void PageTextBuilder::Emit(std::string_view piece) {
    if (m_requiredBreaks > 0) {
        // Owed breaks are dropped when nothing has been written yet, so the output never starts
        // with blank lines; the count is still cleared below.
        if (!m_out.empty()) {
            for (int k = 0; k < m_requiredBreaks; ++k) {
                m_out += "\r\n";
            }
        }
        m_requiredBreaks = 0;
    }
    m_out += piece;
}

void PageTextBuilder::BlockBoundary(int count, bool visible) {
    EndLine();
    if (visible) {
        // Boundaries merge rather than add: a boundary of 2 followed by one of 1 before any
        // content owes 2 CR LF pairs, not 3.
        m_requiredBreaks = std::max(m_requiredBreaks, count);
    }
}

void PageTextBuilder::ForcedBreak(bool visible) {
    EndLine();
    if (visible) {
        // Written at once, after any owed block breaks that Emit flushes first, so a forced break
        // adds to a preceding boundary's breaks.
        Emit("\r\n");
    }
}

void PageTextBuilder::Separator(std::string_view text) {
    EndLine();
    Emit(text);
}

void PageTextBuilder::AtomicInline() {
    if (m_pendingSpace == PendingSpace::Visible && m_lineHasContent) {
        Emit(" ");
    }
    m_pendingSpace = PendingSpace::None;
    m_lineHasContent = true;
    m_afterWordCharacter = false;
}

void PageTextBuilder::BeginIsolated() {
    // Writes any pending space before the isolated run; EndLine then makes the run begin as if on
    // a fresh line, with no pending space.
    AtomicInline();
    EndLine();
}

void PageTextBuilder::EndIsolated() {
    // The isolated run counts as content, so a space after it is kept before the next piece.
    m_pendingSpace = PendingSpace::None;
    m_lineHasContent = true;
    m_afterWordCharacter = false;
}

void PageTextBuilder::CollapsibleSpace(bool visible) {
    // The first space of a run is the one that survives, so it decides the visibility.
    if (m_pendingSpace == PendingSpace::None) {
        m_pendingSpace = visible ? PendingSpace::Visible : PendingSpace::Hidden;
    }
    // A space ends any word, so the next transformed piece starts as if at a word's start.
    m_afterWordCharacter = false;
}

std::string_view PageTextBuilder::Transformed(std::string_view piece, TextTransform transform) {
    if (transform == TextTransform::None || transform == TextTransform::Unset) {
        // Untransformed text still records its last character, so a later transformed piece knows
        // what came before it.
        m_afterWordCharacter = EndsWithWordCharacter(piece);
        return piece;
    }
    // The result lives in m_scratch and stays valid only until the next call; Content uses it at
    // once.
    m_scratch.clear();
    AppendTransformed(m_scratch, piece, transform, m_afterWordCharacter);
    return m_scratch;
}

void PageTextBuilder::Content(std::string_view piece, TextTransform transform, bool visible) {
    // A visible pending space is written even when this piece is hidden, and a hidden piece still
    // marks the line as having content.
    if (m_pendingSpace == PendingSpace::Visible && m_lineHasContent) {
        Emit(" ");
    }
    m_pendingSpace = PendingSpace::None;
    m_lineHasContent = true;
    const std::string_view shown = Transformed(piece, transform);
    if (visible) {
        Emit(shown);
    }
}

void PageTextBuilder::Text(std::string_view text, WhiteSpace whiteSpace, TextTransform transform,
                           bool visible) {
    // Pre keeps both spaces and line feeds, PreLine keeps only line feeds, and any other value
    // collapses both into pending spaces.
    const bool keepSpaces = whiteSpace == WhiteSpace::Pre;
    const bool keepLineFeeds = whiteSpace == WhiteSpace::Pre || whiteSpace == WhiteSpace::PreLine;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (IsLineFeed(c)) {
            if (keepLineFeeds) {
                ForcedBreak(visible);
            } else {
                CollapsibleSpace(visible);
            }
            // CR LF counts as one line feed: "a\r\nb" under PreLine gives a single forced break.
            i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? std::size_t{2}
                                                                           : std::size_t{1};
            continue;
        }
        if (IsSpaceOrTab(c) && !keepSpaces) {
            CollapsibleSpace(visible);
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        // Content runs to the next line feed, or under collapsing to the next space or tab; under
        // Pre, "a  b" is one piece.
        while (j < text.size() && !IsLineFeed(text[j]) && (keepSpaces || !IsSpaceOrTab(text[j]))) {
            ++j;
        }
        Content(text.substr(i, j - i), transform, visible);
        i = j;
    }
}

}  // namespace tallistro
