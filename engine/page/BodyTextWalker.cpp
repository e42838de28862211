/*
 * Turns a parsed HTML body into plain text laid out roughly as a browser's innerText would give
 * it. Walker visits the tree depth-first without recursion and keeps a stack of Frames, one per
 * open element. Enter decides for each node whether its subtree is walked, writes its opening
 * effects through OpenBox and pushes its frame. Leave pops the frame and writes its closing breaks
 * and table separators, and NextAfter calls Leave once for each ancestor it climbs out of. Each
 * tag's defaults come from the compile-time kTagRules table, an inline style's display overrides
 * them, and the text builds up in a PageTextBuilder taken at the end.
 */
#include "BodyTextWalker.h"

#include <myhtml/api.h>

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "InlineStyle.h"
#include "PageTextBuilder.h"

namespace tallistro {

namespace {

// How an HTML element is rendered before its style attribute is looked at.
enum class Kind : std::uint8_t {
    Normal,         // laid out by its display
    NeverRendered,  // head content, scripts, templates: no style brings these back
    Replaced,       // shows nothing of its own or of its children, but is content on its line
    // Shows only its options' text, each on a line, isolated from the line the select sits on.
    Select,
    // Writes a forced break and is never entered.
    LineBreak,
};

// Per-tag defaults. A value-initialized rule (Normal, Inline, not preformatted) is what every tag
// not set in MakeTagRules gets, custom elements included.
struct TagRule {
    Kind kind = Kind::Normal;
    Display display = Display::Inline;
    bool preformatted = false;
};

// One slot per tag id the parser defines; ids at or past this fall outside the table and go to
// RuleOf's fallback.
constexpr std::size_t kTagRuleCount = MyHTML_TAG_LAST_ENTRY;

// Later set calls overwrite earlier ones for the same tag. The preformatted pass comes last and
// touches only that flag, so PRE keeps the Block display given above.
constexpr std::array<TagRule, kTagRuleCount> MakeTagRules() {
    std::array<TagRule, kTagRuleCount> rules{};
    // Sets kind and display only, leaving preformatted as it was.
    auto set = [&rules](myhtml_tag_id_t tag, Kind kind, Display display) {
        rules[tag].kind = kind;
        rules[tag].display = display;
    };
    // OPTION and OPTGROUP are blocks when met outside a select; inside one, EmitOptions handles
    // them and they are never entered.
    for (myhtml_tag_id_t tag :
         {MyHTML_TAG_ADDRESS, MyHTML_TAG_ARTICLE,  MyHTML_TAG_ASIDE,      MyHTML_TAG_BLOCKQUOTE,
          MyHTML_TAG_BODY,    MyHTML_TAG_CENTER,   MyHTML_TAG_DD,         MyHTML_TAG_DETAILS,
          MyHTML_TAG_DIALOG,  MyHTML_TAG_DIR,      MyHTML_TAG_DIV,        MyHTML_TAG_DL,
          MyHTML_TAG_DT,      MyHTML_TAG_FIELDSET, MyHTML_TAG_FIGCAPTION, MyHTML_TAG_FIGURE,
          MyHTML_TAG_FOOTER,  MyHTML_TAG_FORM,     MyHTML_TAG_H1,         MyHTML_TAG_H2,
          MyHTML_TAG_H3,      MyHTML_TAG_H4,       MyHTML_TAG_H5,         MyHTML_TAG_H6,
          MyHTML_TAG_HEADER,  MyHTML_TAG_HGROUP,   MyHTML_TAG_HR,         MyHTML_TAG_HTML,
          MyHTML_TAG_LEGEND,  MyHTML_TAG_LISTING,  MyHTML_TAG_MAIN,       MyHTML_TAG_MENU,
          MyHTML_TAG_NAV,     MyHTML_TAG_OL,       MyHTML_TAG_P,          MyHTML_TAG_PLAINTEXT,
          MyHTML_TAG_PRE,     MyHTML_TAG_SECTION,  MyHTML_TAG_SUMMARY,    MyHTML_TAG_UL,
          MyHTML_TAG_XMP,     MyHTML_TAG_OPTION,   MyHTML_TAG_OPTGROUP}) {
        set(tag, Kind::Normal, Display::Block);
    }
    set(MyHTML_TAG_LI, Kind::Normal, Display::ListItem);
    set(MyHTML_TAG_TABLE, Kind::Normal, Display::Table);
    set(MyHTML_TAG_CAPTION, Kind::Normal, Display::TableCaption);
    // COLGROUP and COL share the row-group display, so white-space-only text inside them is
    // dropped like the white space between rows.
    for (myhtml_tag_id_t tag : {MyHTML_TAG_THEAD, MyHTML_TAG_TBODY, MyHTML_TAG_TFOOT,
                                MyHTML_TAG_COLGROUP, MyHTML_TAG_COL}) {
        set(tag, Kind::Normal, Display::TableRowGroup);
    }
    set(MyHTML_TAG_TR, Kind::Normal, Display::TableRow);
    set(MyHTML_TAG_TD, Kind::Normal, Display::TableCell);
    set(MyHTML_TAG_TH, Kind::Normal, Display::TableCell);
    set(MyHTML_TAG_BUTTON, Kind::Normal, Display::InlineBlock);
    set(MyHTML_TAG_MARQUEE, Kind::Normal, Display::InlineBlock);
    // Includes the comment and doctype pseudo-tags. EnterHtml rejects these before reading any
    // attribute, and DisplayOf gives them None.
    for (myhtml_tag_id_t tag :
         {MyHTML_TAG__COMMENT, MyHTML_TAG__DOCTYPE, MyHTML_TAG_HEAD,     MyHTML_TAG_SCRIPT,
          MyHTML_TAG_STYLE,    MyHTML_TAG_TEMPLATE, MyHTML_TAG_NOSCRIPT, MyHTML_TAG_TITLE,
          MyHTML_TAG_META,     MyHTML_TAG_LINK,     MyHTML_TAG_BASE,     MyHTML_TAG_NOEMBED,
          MyHTML_TAG_NOFRAMES, MyHTML_TAG_FRAMESET, MyHTML_TAG_FRAME,    MyHTML_TAG_PARAM,
          MyHTML_TAG_SOURCE,   MyHTML_TAG_TRACK,    MyHTML_TAG_AREA,     MyHTML_TAG_WBR}) {
        set(tag, Kind::NeverRendered, Display::None);
    }
    // These add one atomic piece to their line and their children are never walked. An OBJECT with
    // a data attribute is turned into this kind in EnterHtml.
    for (myhtml_tag_id_t tag :
         {MyHTML_TAG_IMG, MyHTML_TAG_IMAGE, MyHTML_TAG_INPUT, MyHTML_TAG_TEXTAREA,
          MyHTML_TAG_IFRAME, MyHTML_TAG_VIDEO, MyHTML_TAG_AUDIO, MyHTML_TAG_CANVAS,
          MyHTML_TAG_EMBED, MyHTML_TAG_METER, MyHTML_TAG_PROGRESS, MyHTML_TAG_APPLET,
          MyHTML_TAG_KEYGEN}) {
        set(tag, Kind::Replaced, Display::Inline);
    }
    set(MyHTML_TAG_SELECT, Kind::Select, Display::InlineBlock);
    set(MyHTML_TAG_BR, Kind::LineBreak, Display::Inline);
    for (myhtml_tag_id_t tag :
         {MyHTML_TAG_PRE, MyHTML_TAG_LISTING, MyHTML_TAG_XMP, MyHTML_TAG_PLAINTEXT}) {
        // Inherit turns this flag into WhiteSpace::Pre only when the element's own style leaves
        // white-space unset.
        rules[tag].preformatted = true;
    }
    return rules;
}

constexpr std::array<TagRule, kTagRuleCount> kTagRules = MakeTagRules();

// A tag past the table gets the default rule, a normal inline. The rule is static so the returned
// reference stays valid.
const TagRule& RuleOf(myhtml_tag_id_t tag) {
    static constexpr TagRule kCustomElement{};
    return tag < kTagRuleCount ? kTagRules[tag] : kCustomElement;
}

// The rule of an element whose tag the parser has no id for: <search> is a block, as
// other newer or custom elements are inline.
const TagRule& RuleOf(myhtml_tree_node_t* node, myhtml_tag_id_t tag) {
    // Static, so the reference returned from this function outlives the call.
    static constexpr TagRule kBlock{Kind::Normal, Display::Block, false};
    if (tag < kTagRuleCount) {
        return kTagRules[tag];
    }
    std::size_t length = 0;
    // Asks the tree for the name of the unknown tag id; only the exact lowercase name "search"
    // matches.
    const char* name = myhtml_tag_name_by_id(myhtml_node_tree(node), tag, &length);
    if (name != nullptr && std::string_view(name, length) == "search") {
        return kBlock;
    }
    return RuleOf(tag);
}

// Consulted only for nodes in the SVG namespace, so title, style and script here mean the SVG
// elements of those names.
bool IsSvgNeverRendered(myhtml_tag_id_t tag) {
    switch (tag) {
        case MyHTML_TAG_DESC:
        case MyHTML_TAG_TITLE:
        case MyHTML_TAG_METADATA:
        case MyHTML_TAG_DEFS:
        case MyHTML_TAG_SYMBOL:
        case MyHTML_TAG_CLIPPATH:
        case MyHTML_TAG_MASK:
        case MyHTML_TAG_PATTERN:
        case MyHTML_TAG_MARKER:
        case MyHTML_TAG_LINEARGRADIENT:
        case MyHTML_TAG_RADIALGRADIENT:
        case MyHTML_TAG_FILTER:
        case MyHTML_TAG_STYLE:
        case MyHTML_TAG_SCRIPT:
        case MyHTML_TAG__COMMENT:
            return true;
        default:
            return false;
    }
}

// The displays that give an atomic element a line of its own in EmitAtomic; InlineBlock and the
// table parts are not among them.
bool IsBlockLevel(Display display) {
    return display == Display::Block || display == Display::ListItem || display == Display::Table ||
           display == Display::TableCaption;
}

// What the walker reads from an element's attributes, in one pass over them.
struct Attributes {
    // The value of the first style attribute only; empty when there is none.
    std::string_view style;
    // Each type attribute overwrites the last, so of duplicates the last counts, the opposite of
    // style.
    std::string_view type;
    // Set even when the value is null, so a later duplicate style never replaces the first.
    bool hasStyle = false;
    // The flags record presence only and ignore values, so hidden="false" still hides.
    bool hidden = false;
    bool open = false;
    bool data = false;
    bool controls = false;
};

Attributes ReadAttributes(myhtml_tree_node_t* node) {
    Attributes found;
    for (myhtml_tree_attr_t* attr = myhtml_node_attribute_first(node); attr != nullptr;
         attr = myhtml_attribute_next(attr)) {
        std::size_t keyLength = 0;
        const char* key = myhtml_attribute_key(attr, &keyLength);
        if (key == nullptr) {
            continue;
        }
        const std::string_view name(key, keyLength);  // the parser lowers attribute names
        if (name == "style") {
            std::size_t valueLength = 0;
            const char* value = myhtml_attribute_value(attr, &valueLength);
            if (!found.hasStyle && value != nullptr) {  // the first of duplicates counts
                found.style = std::string_view(value, valueLength);
            }
            found.hasStyle = true;
        } else if (name == "hidden") {
            found.hidden = true;
        } else if (name == "open") {
            found.open = true;
        } else if (name == "data") {
            found.data = true;
        } else if (name == "controls") {
            found.controls = true;
        } else if (name == "type") {
            std::size_t valueLength = 0;
            const char* value = myhtml_attribute_value(attr, &valueLength);
            if (value != nullptr) {
                found.type = std::string_view(value, valueLength);
            }
        }
    }
    return found;
}

// The second argument must already be lowercase. Only A to Z are folded, by adding 32: 'H' (72)
// becomes 'h' (104), so "Hidden" matches "hidden"; other bytes are compared as they are.
bool EqualsIgnoringAsciiCase(std::string_view text, std::string_view lower) {
    if (text.size() != lower.size()) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c) != lower[i]) {
            return false;
        }
    }
    return true;
}

// The display a browser's default style sheet gives an HTML element with these attributes.
Display DefaultDisplay(myhtml_tree_node_t* node, myhtml_tag_id_t tag,
                       const Attributes& attributes) {
    // Checked before any per-tag default, but callers look at the inline style's display first, so
    // style="display:block" still shows a hidden element.
    if (attributes.hidden) {
        return Display::None;
    }
    switch (tag) {
        case MyHTML_TAG_DATALIST:
        case MyHTML_TAG_RP:
            return Display::None;
        case MyHTML_TAG_DIALOG:
            // A dialog shows only when open.
            return attributes.open ? Display::Block : Display::None;
        case MyHTML_TAG_AUDIO:
            // An audio element shows only with controls.
            return attributes.controls ? Display::Inline : Display::None;
        case MyHTML_TAG_INPUT:
            // A missing type leaves the view empty, which does not match, so such an input is
            // Inline; type="HIDDEN" hides it.
            return EqualsIgnoringAsciiCase(attributes.type, "hidden") ? Display::None
                                                                      : Display::Inline;
        default:
            return RuleOf(node, tag).display;
    }
}

// The display of a table's part, for finding the last cell of a row and the last row.
Display DisplayOf(myhtml_tree_node_t* node) {
    // Follows EnterHtml's order (never-rendered tags, then the inline style, then defaults)
    // without any walk state, so siblings the walk has not reached yet can be classified. Text and
    // non-HTML nodes count as Inline and so never match a table display.
    const myhtml_tag_id_t tag = myhtml_node_tag_id(node);
    if (tag == MyHTML_TAG__TEXT || myhtml_node_namespace(node) != MyHTML_NAMESPACE_HTML) {
        return Display::Inline;
    }
    if (RuleOf(tag).kind == Kind::NeverRendered) {
        return Display::None;
    }
    // With no attributes there is no style or hidden flag to read, so the attribute pass is
    // skipped.
    if (myhtml_node_attribute_first(node) == nullptr) {
        return RuleOf(node, tag).display;
    }
    const Attributes attributes = ReadAttributes(node);
    if (attributes.hasStyle) {
        const Display styled = ParseInlineStyle(attributes.style).display;
        if (styled != Display::Unset) {
            return styled;
        }
    }
    return DefaultDisplay(node, tag, attributes);
}

// Looks through every later sibling and parses each one's style again, so the work grows with the
// number of siblings on each call.
bool HasLaterSiblingWithDisplay(myhtml_tree_node_t* node, Display display) {
    for (myhtml_tree_node_t* next = myhtml_node_next(node); next != nullptr;
         next = myhtml_node_next(next)) {
        if (DisplayOf(next) == display) {
            return true;
        }
    }
    return false;
}

bool IsLastCellOfRow(myhtml_tree_node_t* cell) {
    // White-space text and cells hidden with display:none come out as Inline or None, so neither
    // stops a cell from being the last.
    return !HasLaterSiblingWithDisplay(cell, Display::TableCell);
}

// Rows of a table may sit in several row groups; a row is the last when none follows it
// in its own group or in a later group of the same table.
bool IsLastRowOfTable(myhtml_tree_node_t* row) {
    if (HasLaterSiblingWithDisplay(row, Display::TableRow)) {
        return false;
    }
    // When the parent is not a row group, such as a row placed straight in a table, there are no
    // other groups to search.
    myhtml_tree_node_t* group = myhtml_node_parent(row);
    if (group == nullptr || DisplayOf(group) != Display::TableRowGroup) {
        return true;
    }
    // A bare row after the group, or a row directly inside a later group, means this row is not
    // the last; rows nested deeper are not looked for.
    for (myhtml_tree_node_t* next = myhtml_node_next(group); next != nullptr;
         next = myhtml_node_next(next)) {
        const Display display = DisplayOf(next);
        if (display == Display::TableRow) {
            return false;
        }
        if (display == Display::TableRowGroup) {
            for (myhtml_tree_node_t* child = myhtml_node_child(next); child != nullptr;
                 child = myhtml_node_next(child)) {
                if (DisplayOf(child) == Display::TableRow) {
                    return false;
                }
            }
        }
    }
    return true;
}

// Only HTML summaries count. The first among its siblings is the one a closed details still shows.
bool IsFirstSummary(myhtml_tree_node_t* summary) {
    for (myhtml_tree_node_t* prev = myhtml_node_prev(summary); prev != nullptr;
         prev = myhtml_node_prev(prev)) {
        if (myhtml_node_tag_id(prev) == MyHTML_TAG_SUMMARY &&
            myhtml_node_namespace(prev) == MyHTML_NAMESPACE_HTML) {
            return false;
        }
    }
    return true;
}

// Only these four ASCII characters count as white space; a non-breaking space makes the text
// count.
bool IsAllWhiteSpace(std::string_view text) {
    for (const char c : text) {
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') {
            return false;
        }
    }
    return true;
}

// Which text children of an element are rendered.
enum class TextMode : std::uint8_t {
    // Every text child goes through to the builder.
    Rendered,
    NoWhiteSpaceOnly,  // inside table structure: white space between rows and cells is dropped
    NotRendered,       // SVG outside <text>, a closed details outside its summary
};

// One open element of the walk. Inherited values pass to the children; the rest says what
// to do when the element is left.
struct Frame {
    // Kept so Leave can look at a cell's or row's siblings.
    myhtml_tree_node_t* node = nullptr;
    WhiteSpace whiteSpace = WhiteSpace::Normal;
    TextTransform transform = TextTransform::None;
    bool visible = true;
    // True inside SVG drawing content; a foreignObject clears it for its children.
    bool inSvg = false;
    // Children of such a frame other than its first summary are skipped in Enter.
    bool closedDetails = false;
    TextMode textMode = TextMode::Rendered;
    // 1 for block-like displays, 2 for a p. The same value is passed to BlockBoundary on entering
    // and on leaving.
    std::uint8_t breaks = 0;  // required line breaks on both sides
    // BeginIsolated on entering, EndIsolated on leaving.
    bool isolated = false;
    // A cell or row gets a boundary of 0 on both sides, then a tab or CRLF separator unless it is
    // the last.
    bool cell = false;
    bool row = false;
};

// Used once: Walk takes the builder's text and leaves the root frame on the stack.
class Walker {
public:
    // The stack always holds the root frame plus one frame for each entered ancestor of the
    // current node. An element entered with no child is left at once so the stack stays balanced,
    // and NextAfter pops the rest.
    std::string Walk(myhtml_tree_node_t* body) {
        m_stack.push_back(RootFrame(body));
        myhtml_tree_node_t* node = myhtml_node_child(body);
        while (node != nullptr) {
            const bool entered = Enter(node);
            myhtml_tree_node_t* child = entered ? myhtml_node_child(node) : nullptr;
            if (child != nullptr) {
                node = child;
                continue;
            }
            if (entered) {
                Leave();
            }
            node = NextAfter(node, body);
        }
        return m_text.Take();
    }

private:
    // Only the body's inherited values (visibility, white-space, transform) are taken from its
    // style; its display, hidden attribute and box effects are ignored, and it never goes through
    // OpenBox.
    Frame RootFrame(myhtml_tree_node_t* body) {
        Frame root;
        root.node = body;
        if (myhtml_node_attribute_first(body) != nullptr) {
            const Attributes attributes = ReadAttributes(body);
            if (attributes.hasStyle) {
                const InlineStyle style = ParseInlineStyle(attributes.style);
                Inherit(root, style, false);
            }
        }
        return root;
    }

    // The next node in document order after node's subtree, leaving the elements climbed out of.
    myhtml_tree_node_t* NextAfter(myhtml_tree_node_t* node, myhtml_tree_node_t* body) {
        // Stops at the body without leaving it, so the root frame is never popped.
        while (node != nullptr) {
            if (myhtml_tree_node_t* next = myhtml_node_next(node)) {
                return next;
            }
            node = myhtml_node_parent(node);
            if (node == nullptr || node == body) {
                return nullptr;
            }
            Leave();  // a child is only ever reached through an entered parent
        }
        return nullptr;
    }

    // Only set values override what the parent passed down. A pre with style="white-space:normal"
    // stays Normal, since preformattedTag applies only when white-space is unset.
    static void Inherit(Frame& frame, const InlineStyle& style, bool preformattedTag) {
        if (style.visibility != Visibility::Unset) {
            frame.visible = style.visibility == Visibility::Visible;
        }
        if (style.whiteSpace != WhiteSpace::Unset) {
            frame.whiteSpace = style.whiteSpace;
        } else if (preformattedTag) {
            frame.whiteSpace = WhiteSpace::Pre;
        }
        if (style.textTransform != TextTransform::Unset) {
            frame.transform = style.textTransform;
        }
    }

    // Applies an element's opening effects and pushes its frame; false when its subtree is
    // not walked (no frame is pushed then).
    bool Enter(myhtml_tree_node_t* node) {
        const myhtml_tag_id_t tag = myhtml_node_tag_id(node);
        // This reference into m_stack is read only before the push at the end of EnterHtml or
        // EnterSvg, since a push may move the vector's storage.
        const Frame& parent = m_stack.back();
        // Text nodes use the parent's frame and never get one of their own.
        if (tag == MyHTML_TAG__TEXT) {
            EmitText(node, parent);
            return false;
        }
        const myhtml_namespace_t ns = myhtml_node_namespace(node);
        // Inside a closed details only the first HTML summary child is walked; its text children
        // are dropped through NotRendered in EmitText.
        if (parent.closedDetails &&
            !(tag == MyHTML_TAG_SUMMARY && ns == MyHTML_NAMESPACE_HTML && IsFirstSummary(node))) {
            return false;
        }
        // Any namespace other than SVG goes through the HTML rules by its tag id.
        if (ns == MyHTML_NAMESPACE_SVG) {
            return EnterSvg(node, tag);
        }
        return EnterHtml(node, tag);
    }

    bool EnterHtml(myhtml_tree_node_t* node, myhtml_tag_id_t tag) {
        const Frame& parent = m_stack.back();
        // Checked before attributes are read, so no style or hidden attribute brings these back.
        const TagRule& rule = RuleOf(node, tag);
        if (rule.kind == Kind::NeverRendered) {
            return false;
        }
        const Attributes attributes =
            myhtml_node_attribute_first(node) != nullptr ? ReadAttributes(node) : Attributes{};
        const InlineStyle style =
            attributes.hasStyle ? ParseInlineStyle(attributes.style) : InlineStyle{};
        // An inline display wins over every default, including the hidden attribute and the
        // dialog, audio and input rules.
        const Display display =
            style.display != Display::Unset ? style.display : DefaultDisplay(node, tag, attributes);
        if (display == Display::None) {
            return false;
        }
        Frame frame;
        frame.node = node;
        // Inherited from the parent first, then overridden by the element's own style.
        frame.whiteSpace = parent.whiteSpace;
        frame.transform = parent.transform;
        frame.visible = parent.visible;
        Inherit(frame, style, rule.preformatted);

        // An object with a data attribute becomes an atomic piece; without one it is a normal
        // inline and its children are walked.
        const Kind kind =
            (tag == MyHTML_TAG_OBJECT && attributes.data) ? Kind::Replaced : rule.kind;
        if (kind == Kind::LineBreak) {
            // Uses the br's own visibility, which its style may have changed.
            m_text.ForcedBreak(frame.visible);
            return false;
        }
        // Atomic elements push no frame, so the main loop never walks their children.
        if (kind == Kind::Replaced || kind == Kind::Select) {
            EmitAtomic(node, kind, display, frame);
            return false;
        }
        // The effects are set before OpenBox writes them, and the frame is pushed last so the
        // children see it as their parent.
        SetBoxEffects(frame, tag, display, attributes.open);
        OpenBox(frame);
        m_stack.push_back(frame);
        return true;
    }

    // A replaced element or a select is one piece of its line, or a line of its own when
    // block-level: nothing of its children shows but a select's options, each on a line.
    void EmitAtomic(myhtml_tree_node_t* node, Kind kind, Display display, const Frame& frame) {
        // For example an img with display:block gets a boundary of 1 before and after it.
        const bool blockLevel = IsBlockLevel(display);
        if (blockLevel) {
            m_text.BlockBoundary(1, frame.visible);
        }
        if (kind == Kind::Select) {
            m_text.BeginIsolated();
            EmitOptions(node, frame);
            m_text.EndIsolated();
        } else {
            m_text.AtomicInline();
        }
        if (blockLevel) {
            m_text.BlockBoundary(1, frame.visible);
        }
    }

    // What an element's box does on entering and leaving it (line breaks, isolation, table
    // separators) and which of its text children show, by its display and tag.
    static void SetBoxEffects(Frame& frame, myhtml_tag_id_t tag, Display display, bool open) {
        // InlineBlock and InlineTable isolate without a break; row groups get no effect of their
        // own beyond the text mode set below.
        switch (display) {
            case Display::Block:
            case Display::ListItem:
            case Display::Table:
            case Display::TableCaption:
                frame.breaks = 1;
                break;
            case Display::InlineBlock:
            case Display::InlineTable:
                frame.isolated = true;
                break;
            case Display::TableRow:
                frame.row = true;
                break;
            case Display::TableCell:
                frame.cell = true;
                break;
            default:
                break;
        }
        if (tag == MyHTML_TAG_P) {
            frame.breaks = 2;  // whatever its display, as innerText defines
        }
        // Cells are left out so their own text shows; only white space between the table's parts
        // is dropped.
        if (display == Display::Table || display == Display::InlineTable ||
            display == Display::TableRowGroup || display == Display::TableRow) {
            frame.textMode = TextMode::NoWhiteSpaceOnly;
        }
        // A closed details hides its own text children, and Enter skips every child but the first
        // summary.
        if (tag == MyHTML_TAG_DETAILS && !open) {
            frame.closedDetails = true;
            frame.textMode = TextMode::NotRendered;
        }
    }

    // No hidden attribute or per-tag default applies here; only a style display of none hides an
    // SVG element.
    bool EnterSvg(myhtml_tree_node_t* node, myhtml_tag_id_t tag) {
        const Frame& parent = m_stack.back();
        if (IsSvgNeverRendered(tag)) {
            return false;
        }
        InlineStyle style;
        if (myhtml_node_attribute_first(node) != nullptr) {
            const Attributes attributes = ReadAttributes(node);
            if (attributes.hasStyle) {
                style = ParseInlineStyle(attributes.style);
            }
        }
        if (style.display == Display::None) {
            return false;
        }
        Frame frame;
        frame.node = node;
        // White space is reset rather than inherited inside SVG.
        frame.whiteSpace = WhiteSpace::Normal;
        frame.transform = parent.transform;
        frame.visible = parent.visible;
        frame.inSvg = true;
        // Text under SVG shows only inside text or foreignObject; nested elements take the mode of
        // an SVG parent.
        frame.textMode = parent.inSvg ? parent.textMode : TextMode::NotRendered;
        Inherit(frame, style, false);
        // Only the outermost svg is isolated; a nested svg is not.
        if (tag == MyHTML_TAG_SVG && !parent.inSvg) {
            frame.isolated = true;  // the drawing is one atomic inline of the line it is on
        } else if (tag == MyHTML_TAG_TEXT || tag == MyHTML_TAG_FOREIGNOBJECT) {
            frame.breaks = 1;
            frame.textMode = TextMode::Rendered;
            // A foreignObject clears inSvg, so an svg inside it starts a new isolated drawing and
            // SVG children directly under it start with NotRendered.
            frame.inSvg = tag == MyHTML_TAG_TEXT;
        }
        OpenBox(frame);
        m_stack.push_back(frame);
        return true;
    }

    // Isolation begins before the block boundary, and Leave undoes them in reverse: boundary
    // first, then EndIsolated.
    void OpenBox(const Frame& frame) {
        if (frame.isolated) {
            m_text.BeginIsolated();
        }
        if (frame.breaks != 0) {
            m_text.BlockBoundary(frame.breaks, frame.visible);
        }
        if (frame.cell || frame.row) {
            m_text.BlockBoundary(0, frame.visible);
        }
    }

    void Leave() {
        // Copied, since pop_back destroys the stored frame.
        const Frame frame = m_stack.back();
        m_stack.pop_back();
        if (frame.breaks != 0) {
            m_text.BlockBoundary(frame.breaks, frame.visible);
        }
        if (frame.isolated) {
            m_text.EndIsolated();
        }
        if (frame.cell) {
            m_text.BlockBoundary(0, frame.visible);
            // A tab goes only between cells: a row of three cells a, b, c gives "a\tb\tc". Hidden
            // cells write none.
            if (frame.visible && !IsLastCellOfRow(frame.node)) {
                m_text.Separator("\t");
            }
        }
        if (frame.row) {
            m_text.BlockBoundary(0, frame.visible);
            // CRLF goes between rows and never after the table's last row.
            if (frame.visible && !IsLastRowOfTable(frame.node)) {
                m_text.Separator("\r\n");
            }
        }
    }

    // Text nodes have no frame, so the parent's white-space, transform and visibility apply.
    void EmitText(myhtml_tree_node_t* node, const Frame& parent) {
        if (parent.textMode == TextMode::NotRendered) {
            return;
        }
        std::size_t length = 0;
        const char* text = myhtml_node_text(node, &length);
        // Empty text nodes add nothing.
        if (text == nullptr || length == 0) {
            return;
        }
        const std::string_view view(text, length);
        if (parent.textMode == TextMode::NoWhiteSpaceOnly && IsAllWhiteSpace(view)) {
            return;
        }
        m_text.Text(view, parent.whiteSpace, parent.transform, parent.visible);
    }

    // Each option's text, white space collapsed, on a line of its own. A browser lists
    // every option here, hidden ones included, never an optgroup's label, and leaves the
    // text's case as written.
    void EmitOptions(myhtml_tree_node_t* select, const Frame& frame) {
        // Descends only into optgroups. An option's subtree goes to EmitDescendantText, and any
        // other element is skipped with its subtree; tag ids are checked without the namespace.
        myhtml_tree_node_t* node = myhtml_node_child(select);
        while (node != nullptr) {
            const myhtml_tag_id_t tag = myhtml_node_tag_id(node);
            if (tag == MyHTML_TAG_OPTION) {
                m_text.BlockBoundary(1, frame.visible);
                EmitDescendantText(node, frame);
                m_text.BlockBoundary(1, frame.visible);
            } else if (tag == MyHTML_TAG_OPTGROUP && myhtml_node_child(node) != nullptr) {
                node = myhtml_node_child(node);
                continue;
            }
            // Climbs out of finished optgroups, stopping at a direct child of the select, whose
            // empty next ends the loop.
            while (myhtml_node_next(node) == nullptr && myhtml_node_parent(node) != select) {
                node = myhtml_node_parent(node);
            }
            node = myhtml_node_next(node);
        }
    }

    // Writes all text under root whatever its tags, styles or display, with white space collapsed,
    // no transform and the select's visibility.
    void EmitDescendantText(myhtml_tree_node_t* root, const Frame& frame) {
        myhtml_tree_node_t* node = myhtml_node_child(root);
        while (node != nullptr) {
            if (myhtml_node_tag_id(node) == MyHTML_TAG__TEXT) {
                std::size_t length = 0;
                const char* text = myhtml_node_text(node, &length);
                if (text != nullptr) {
                    m_text.Text(std::string_view(text, length), WhiteSpace::Normal,
                                TextTransform::None, frame.visible);
                }
            } else if (myhtml_node_child(node) != nullptr) {
                node = myhtml_node_child(node);
                continue;
            }
            // Climbing back to root means the option's subtree is done.
            while (node != nullptr && myhtml_node_next(node) == nullptr) {
                node = myhtml_node_parent(node);
                if (node == root) {
                    return;
                }
            }
            if (node != nullptr) {
                node = myhtml_node_next(node);
            }
        }
    }

    // Collects the output across the walk; Walk takes it at the end.
    PageTextBuilder m_text;
    std::vector<Frame> m_stack;  // the open elements, innermost last; the body at the bottom
};

}  // namespace

// A new Walker for each call, since a walk consumes its builder and leaves the root frame on the
// stack.
std::string BodyText(myhtml_tree_node_t* body) {
    return Walker().Walk(body);
}

}  // namespace tallistro
