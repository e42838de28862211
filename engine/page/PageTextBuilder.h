#pragma once
// Turns the rendered pieces of a page into its innerText, with CR LF between lines.
//
// Two things are tracked side by side. The layout state of the current line decides
// which collapsible spaces survive: a run of collapsible white space becomes one space,
// and only where content stands on the same line both before and after it. Content here
// includes what shows no text (an image, a form control, text hidden by visibility), so
// the space beside an image is kept. The innerText state decides the line breaks: a
// block boundary records a required line break count, runs of counts become the largest
// count's worth of line breaks, and counts at the very start or end are dropped; a forced
// break (<br>, a kept line feed) and the tab after a table cell are text of their own that
// never merge with those counts.
//
// Invariant: m_requiredBreaks is only written out in front of the next emitted text, so
// leading and trailing counts vanish without a second pass.

#include <cstdint>
#include <string>
#include <string_view>

#include "InlineStyle.h"

namespace tallistro {

class PageTextBuilder {
public:
    // A block box starts or ends: the line ends, and when the box is visible `count`
    // (0, 1 or 2) line breaks are required before the next text.
    void BlockBoundary(int count, bool visible);

    // <br> or a kept line feed: ends the line, and writes a line break when visible.
    void ForcedBreak(bool visible);

    // innerText's own separators after a table cell ("\t") or row ("\r\n"). The cell or row
    // has ended its line already.
    void Separator(std::string_view text);

    // An atomic inline (image, form control, inline-block): content that shows no text but
    // keeps the white space beside it.
    void AtomicInline();

    // An atomic inline whose inside has lines of its own (inline-block, a select's options,
    // an SVG's text): the inside starts a fresh line and, when it ends, the outer line
    // goes on after one piece of content.
    void BeginIsolated();
    void EndIsolated();

    void Text(std::string_view text, WhiteSpace whiteSpace, TextTransform transform, bool visible);

    std::string Take() { return std::move(m_out); }

private:
    enum class PendingSpace : std::uint8_t { None, Visible, Hidden };

    void EndLine();
    void FlushRequiredBreaks();
    void Emit(std::string_view piece) {
        if (m_requiredBreaks > 0) {
            FlushRequiredBreaks();
        }
        m_out += piece;
    }
    void Content(std::string_view piece, TextTransform transform, bool visible);
    void CollapsibleSpace(bool visible);
    std::string_view Transformed(std::string_view piece, TextTransform transform);

    std::string m_out;
    std::string m_scratch;  // the last transformed piece
    int m_requiredBreaks = 0;
    bool m_lineHasContent = false;
    // For capitalize: whether the last content ended inside a word. After untransformed
    // content it is worked out only when needed, from m_lastPiece (a view into the page's
    // tree, which outlives the walk).
    bool m_afterWordCharacter = false;
    bool m_wordStateInLastPiece = false;
    std::string_view m_lastPiece;
    PendingSpace m_pendingSpace = PendingSpace::None;
};

}  // namespace tallistro
