/*
 * Builds the page text from the walker's calls, made in document order. Text splits each text node
 * into content pieces, collapsible spaces and line feeds. Content and AtomicInline write a pending
 * space only between two things on the same line. Emit writes the breaks recorded by BlockBoundary
 * just before the next text, so breaks at either end of the page never appear.
 */
#include "PageTextBuilder.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "TextCase.h"

namespace tallistro {

namespace {

// CSS white space: space, tab and line feed (the parser has turned CR and CR LF into line
// feeds; a stray CR is treated alike). A form feed is not white space in CSS and stays.
// Ordered so that "ends a piece" is one comparison.
enum class CharClass : std::uint8_t { Content, Space, LineFeed };

// Bytes not set here keep the zero value Content. That includes every byte of a multi-byte UTF-8
// character, so a piece is never cut inside one.
constexpr std::array<CharClass, 256> MakeCharClasses() {
    std::array<CharClass, 256> classes{};
    classes[static_cast<unsigned char>(' ')] = CharClass::Space;
    classes[static_cast<unsigned char>('\t')] = CharClass::Space;
    classes[static_cast<unsigned char>('\n')] = CharClass::LineFeed;
    classes[static_cast<unsigned char>('\r')] = CharClass::LineFeed;
    return classes;
}

constexpr std::array<CharClass, 256> kCharClasses = MakeCharClasses();

CharClass ClassOf(char c) {
    return kCharClasses[static_cast<unsigned char>(c)];
}

}  // namespace

// Resets only the line's layout and word state; m_requiredBreaks and the text already written
// stay, so ending a line never cancels breaks recorded before it.
void PageTextBuilder::EndLine() {
    m_pendingSpace = PendingSpace::None;
    m_lineHasContent = false;
    m_afterWordCharacter = false;
    m_wordStateInLastPiece = false;
}

void PageTextBuilder::FlushRequiredBreaks() {
    // With nothing written yet the count is dropped, which is how breaks before the first text
    // vanish.
    if (!m_out.empty()) {
        for (int k = 0; k < m_requiredBreaks; ++k) {
            m_out += "\r\n";
        }
    }
    m_requiredBreaks = 0;
}

void PageTextBuilder::BlockBoundary(int count, bool visible) {
    EndLine();
    if (visible) {
        // Adjacent boundaries merge to the largest count: a boundary of 2 followed by one of 1
        // leaves 2, so two CR LFs are written, not three.
        m_requiredBreaks = std::max(m_requiredBreaks, count);
    }
}

void PageTextBuilder::ForcedBreak(bool visible) {
    EndLine();
    if (visible) {
        // Emit writes any pending required breaks first, then this CR LF, so a forced break adds
        // to them instead of merging.
        Emit("\r\n");
    }
}

void PageTextBuilder::Separator(std::string_view text) {
    EndLine();
    Emit(text);
}

void PageTextBuilder::AtomicInline() {
    // A pending space is written only when the line already has content, so white space at a
    // line's start is dropped. Marking the line as having content lets a space after the box
    // survive.
    if (m_pendingSpace == PendingSpace::Visible && m_lineHasContent) {
        Emit(" ");
    }
    m_pendingSpace = PendingSpace::None;
    m_lineHasContent = true;
    m_afterWordCharacter = false;
    m_wordStateInLastPiece = false;
}

void PageTextBuilder::BeginIsolated() {
    AtomicInline();
    // AtomicInline settles the space before the box; EndLine then clears the line's content, so
    // leading white space inside is dropped.
    EndLine();
}

void PageTextBuilder::EndIsolated() {
    // A space pending from the inside's last line is dropped, and the box counts as content, so a
    // space after it is kept.
    m_pendingSpace = PendingSpace::None;
    m_lineHasContent = true;
    m_afterWordCharacter = false;
    m_wordStateInLastPiece = false;
}

void PageTextBuilder::CollapsibleSpace(bool visible) {
    // The first space of a run is the one that survives, so it decides the visibility.
    if (m_pendingSpace == PendingSpace::None) {
        m_pendingSpace = visible ? PendingSpace::Visible : PendingSpace::Hidden;
    }
    m_afterWordCharacter = false;
    m_wordStateInLastPiece = false;
}

std::string_view PageTextBuilder::Transformed(std::string_view piece, TextTransform transform) {
    if (transform == TextTransform::None || transform == TextTransform::Unset) {
        m_lastPiece = piece;
        m_wordStateInLastPiece = true;
        return piece;
    }
    // Only when a transform needs it is the word state of the last untransformed piece worked out,
    // from the view kept in m_lastPiece.
    if (m_wordStateInLastPiece) {
        m_afterWordCharacter = EndsWithWordCharacter(m_lastPiece);
        m_wordStateInLastPiece = false;
    }
    m_scratch.clear();
    AppendTransformed(m_scratch, piece, transform, m_afterWordCharacter);
    return m_scratch;
}

void PageTextBuilder::Content(std::string_view piece, TextTransform transform, bool visible) {
    if (m_pendingSpace == PendingSpace::Visible && m_lineHasContent) {
        Emit(" ");
    }
    m_pendingSpace = PendingSpace::None;
    m_lineHasContent = true;
    const std::string_view shown = Transformed(piece, transform);
    // Hidden content has already marked the line as having content, so it keeps the spaces beside
    // it while writing nothing.
    if (visible) {
        Emit(shown);
    }
}

void PageTextBuilder::Text(std::string_view text, WhiteSpace whiteSpace, TextTransform transform,
                           bool visible) {
    const bool keepSpaces = whiteSpace == WhiteSpace::Pre;
    const bool keepLineFeeds = whiteSpace == WhiteSpace::Pre || whiteSpace == WhiteSpace::PreLine;
    // A piece of content ends at a line feed, and at a space or tab unless spaces are kept.
    const CharClass pieceEnd = keepSpaces ? CharClass::LineFeed : CharClass::Space;
    const std::size_t size = text.size();
    std::size_t i = 0;
    while (i < size) {
        const char c = text[i];
        const CharClass kind = ClassOf(c);
        if (kind == CharClass::LineFeed) {
            if (keepLineFeeds) {
                ForcedBreak(visible);
            } else {
                CollapsibleSpace(visible);
            }
            // CR LF counts as one line feed, so it gives one forced break, not two.
            i += (c == '\r' && i + 1 < size && text[i + 1] == '\n') ? std::size_t{2}
                                                                    : std::size_t{1};
            continue;
        }
        if (kind == CharClass::Space && !keepSpaces) {
            CollapsibleSpace(visible);
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        // With spaces kept, a piece runs to the next line feed, so "a  b\nc" under pre gives "a
        // b", a break, then "c". Otherwise a piece stops at any space, and "  a \n b" gives a, one
        // space, then b.
        while (j < size && ClassOf(text[j]) < pieceEnd) {
            ++j;
        }
        Content(text.substr(i, j - i), transform, visible);
        i = j;
    }
}

}  // namespace tallistro
