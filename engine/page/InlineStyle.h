#pragma once
// The few properties of an element's style attribute that change its text: display,
// visibility, white-space and text-transform. Style sheets are never read, so this is
// all the author styling the page text honours.
//
// Parsing follows the cascade inside one declaration block: a later declaration of a
// property replaces an earlier one unless the earlier is !important and the later is
// not; a value this parser does not know is invalid and leaves the property as it was,
// as a browser drops an invalid declaration. Names and keywords are ASCII
// case-insensitive; comments count as white space.

#include <cstdint>
#include <string_view>

namespace tallistro {

enum class Display : std::uint8_t {
    Unset,
    None,
    Contents,
    Inline,
    Block,  // block, flow-root, flex, grid: a block-level box
    ListItem,
    InlineBlock,  // inline-block, inline-flex, inline-grid: an atomic inline
    Table,
    InlineTable,
    TableRowGroup,  // row groups, column groups and columns
    TableRow,
    TableCell,
    TableCaption,
};

enum class Visibility : std::uint8_t { Unset, Visible, Hidden };

enum class WhiteSpace : std::uint8_t {
    Unset,
    Normal,   // normal, nowrap: runs of white space become one space
    Pre,      // pre, pre-wrap, break-spaces: every space and line feed kept
    PreLine,  // spaces collapse, line feeds kept
};

enum class TextTransform : std::uint8_t { Unset, None, Uppercase, Lowercase, Capitalize };

struct InlineStyle {
    Display display = Display::Unset;
    Visibility visibility = Visibility::Unset;
    WhiteSpace whiteSpace = WhiteSpace::Unset;
    TextTransform textTransform = TextTransform::Unset;
};

InlineStyle ParseInlineStyle(std::string_view declarations);

}  // namespace tallistro
