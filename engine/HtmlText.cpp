/*
 * Renders an HTML page to the plain text of its body. LoadHtmlText reads the file and refuses a
 * page whose estimated parse memory exceeds the memory the system reports free. It then decodes
 * the bytes to UTF-8 for HtmlToText, which parses them into a fresh tree with a parser kept per
 * thread. BodyTextWalker visits the body's nodes in document order, skipping elements that are not
 * rendered or are hidden, and sends text, breaks and tabs to TextBuilder. TextBuilder applies the
 * white-space and line-break rules and produces lines ending in CR LF.
 */
#include "HtmlText.h"

#include <myhtml/api.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "AllocatorTuning.h"
#include "FileBytes.h"
#include "HtmlEncoding.h"

namespace tallistro {

namespace {

// Parsing takes roughly 12 to 19 times the page's size; refuse pages beyond that margin
// rather than exhaust the machine.
constexpr std::uint64_t kParseMemoryFactor = 20;

// MemAvailable in /proc/meminfo is given in kB, which is why it is multiplied by 1024.
std::uint64_t AvailableMemoryBytes() {
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    std::uint64_t kib = 0;
    std::string unit;
    while (meminfo >> key >> kib >> unit) {
        if (key == "MemAvailable:") {
            return kib * 1024;
        }
    }
    // The fallback is free physical pages times the page size. When even that cannot be told, the
    // result is UINT64_MAX, so the size check in LoadHtmlText never refuses a page.
    const long pages = ::sysconf(_SC_AVPHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    return pages > 0 && pageSize > 0
               ? static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize)
               : UINT64_MAX;
}

// One deleter serves both handle types through overloading, so the parser and the tree are
// destroyed on every way out, thrown errors included.
struct MyhtmlDeleter {
    void operator()(myhtml_t* parser) const { myhtml_destroy(parser); }
    void operator()(myhtml_tree_t* tree) const { myhtml_tree_destroy(tree); }
};
using ParserPtr = std::unique_ptr<myhtml_t, MyhtmlDeleter>;
using TreePtr = std::unique_ptr<myhtml_tree_t, MyhtmlDeleter>;

// These are HTML's white-space characters. Every other byte, including the bytes of multi-byte
// UTF-8 characters, counts as content.
bool IsWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// What the walker needs from an element's attributes, read in one pass over them.
struct ElementAttributes {
    bool hidden = false;
    std::string style;  // inline style, white space removed and letters lowered
};

// A hidden attribute of any value hides the element. The style value is compacted, so "Display :
// None" becomes "display:none", the form StyleHas matches.
ElementAttributes ReadAttributes(myhtml_tree_node_t* node) {
    ElementAttributes attributes;
    for (myhtml_tree_attr_t* attr = myhtml_node_attribute_first(node); attr != nullptr;
         attr = myhtml_attribute_next(attr)) {
        std::size_t keyLength = 0;
        const char* key = myhtml_attribute_key(attr, &keyLength);
        // A null key becomes an empty name, which matches neither attribute.
        const std::string_view name = key ? std::string_view(key, keyLength) : std::string_view();
        if (name == "hidden") {
            attributes.hidden = true;
        } else if (name == "style") {
            std::size_t valueLength = 0;
            const char* value = myhtml_attribute_value(attr, &valueLength);
            for (std::size_t i = 0; value != nullptr && i < valueLength; ++i) {
                if (!IsWhiteSpace(value[i])) {
                    attributes.style.push_back(
                        static_cast<char>(std::tolower(static_cast<unsigned char>(value[i]))));
                }
            }
        }
    }
    return attributes;
}

// In "color:red;display:none!important" the match at offset 10 has ';' before it and '!' after, so
// it counts. In "display:nonex" the end test fails and the search goes on past that spot.
bool StyleHas(const std::string& compact, std::string_view declaration) {
    // Matches "display:none" as a whole value: followed by ';', '!' or the end.
    std::size_t at = 0;
    while ((at = compact.find(declaration, at)) != std::string::npos) {
        const bool startOk = at == 0 || compact[at - 1] == ';';
        const std::size_t after = at + declaration.size();
        const bool endOk = after == compact.size() || compact[after] == ';' || compact[after] == '!';
        if (startOk && endOk) {
            return true;
        }
        at = after;
    }
    return false;
}

// These elements' contents never reach the body text, and comments are among them.
bool IsSkippedTag(myhtml_tag_id_t tag) {
    switch (tag) {
        case MyHTML_TAG_HEAD:
        case MyHTML_TAG_SCRIPT:
        case MyHTML_TAG_STYLE:
        case MyHTML_TAG_TEMPLATE:
        case MyHTML_TAG_NOSCRIPT:
        case MyHTML_TAG_TEXTAREA:
        case MyHTML_TAG_SELECT:
        case MyHTML_TAG_IFRAME:
        case MyHTML_TAG_TITLE:
        case MyHTML_TAG__COMMENT:
            return true;
        default:
            return false;
    }
}

// These elements sit on lines of their own; P is handled separately because it needs a blank line
// around it.
bool IsBlockTag(myhtml_tag_id_t tag) {
    switch (tag) {
        case MyHTML_TAG_ADDRESS: case MyHTML_TAG_ARTICLE: case MyHTML_TAG_ASIDE:
        case MyHTML_TAG_BLOCKQUOTE: case MyHTML_TAG_BODY: case MyHTML_TAG_CAPTION:
        case MyHTML_TAG_CENTER: case MyHTML_TAG_DD: case MyHTML_TAG_DETAILS:
        case MyHTML_TAG_DIALOG: case MyHTML_TAG_DIR: case MyHTML_TAG_DIV: case MyHTML_TAG_DL:
        case MyHTML_TAG_DT: case MyHTML_TAG_FIELDSET: case MyHTML_TAG_FIGCAPTION:
        case MyHTML_TAG_FIGURE: case MyHTML_TAG_FOOTER: case MyHTML_TAG_FORM:
        case MyHTML_TAG_H1: case MyHTML_TAG_H2: case MyHTML_TAG_H3: case MyHTML_TAG_H4:
        case MyHTML_TAG_H5: case MyHTML_TAG_H6: case MyHTML_TAG_HEADER: case MyHTML_TAG_HGROUP:
        case MyHTML_TAG_HR: case MyHTML_TAG_HTML: case MyHTML_TAG_LEGEND: case MyHTML_TAG_LI:
        case MyHTML_TAG_LISTING: case MyHTML_TAG_MAIN: case MyHTML_TAG_MENU:
        case MyHTML_TAG_NAV: case MyHTML_TAG_OL: case MyHTML_TAG_PLAINTEXT:
        case MyHTML_TAG_PRE: case MyHTML_TAG_SECTION: case MyHTML_TAG_SUMMARY:
        case MyHTML_TAG_TABLE: case MyHTML_TAG_TR: case MyHTML_TAG_UL: case MyHTML_TAG_XMP:
            return true;
        default:
            return false;
    }
}

bool IsCellTag(myhtml_tag_id_t tag) { return tag == MyHTML_TAG_TD || tag == MyHTML_TAG_TH; }

// Text that is a direct child of these elements is only white space between rows and cells.
bool IsTableStructureTag(myhtml_tag_id_t tag) {
    return tag == MyHTML_TAG_TABLE || tag == MyHTML_TAG_TBODY || tag == MyHTML_TAG_THEAD ||
           tag == MyHTML_TAG_TFOOT || tag == MyHTML_TAG_TR;
}

// These elements keep the white space and line breaks of their text.
bool IsPreformattedTag(myhtml_tag_id_t tag) {
    return tag == MyHTML_TAG_PRE || tag == MyHTML_TAG_LISTING || tag == MyHTML_TAG_XMP ||
           tag == MyHTML_TAG_PLAINTEXT;
}

// Accumulates the text, applying line-break and white-space rules as items arrive.
//
// Invariants: m_trailingBreaks counts the CR LF pairs at the end of m_out; required breaks
// are only written when content follows (so leading and trailing ones vanish); a pending
// space is only written between two pieces of content on the same line.
class TextBuilder {
public:
    // The largest pending request wins, so an opening div and p together give two breaks, not
    // three. Any pending space is dropped because the break takes its place.
    void RequireBreaks(int count) {
        m_requiredBreaks = std::max(m_requiredBreaks, count);
        m_pendingSpace = false;
    }

    // Unlike required breaks, this one is written even when nothing has been output yet, so a
    // leading br gives a leading empty line.
    void HardBreak() {
        FlushBreaks();
        m_pendingSpace = false;
        m_out += "\r\n";
        ++m_trailingBreaks;
        m_afterTab = false;
    }

    // The tab is content on its line, so it resets m_trailingBreaks. m_afterTab stops the next
    // word from also getting a space.
    void Tab() {
        FlushBreaks();
        m_pendingSpace = false;
        m_out += '\t';
        m_trailingBreaks = 0;
        m_afterTab = true;
    }

    // A run of white space becomes one pending space, written only before a later word on the same
    // line. On an empty builder "  a \n b " gives "a b".
    void CollapsedText(std::string_view text) {
        std::size_t i = 0;
        while (i < text.size()) {
            if (IsWhiteSpace(text[i])) {
                m_pendingSpace = true;
                ++i;
                continue;
            }
            std::size_t j = i;
            while (j < text.size() && !IsWhiteSpace(text[j])) {
                ++j;
            }
            Content(text.substr(i, j - i));
            i = j;
        }
    }

    // Spaces and tabs stay as they are, and each CR LF, lone CR or lone LF becomes one hard break.
    // "x\r\ny\rz" gives x, y and z on three lines.
    void PreservedText(std::string_view text) {
        std::size_t i = 0;
        while (i < text.size()) {
            std::size_t j = i;
            while (j < text.size() && text[j] != '\n' && text[j] != '\r') {
                ++j;
            }
            if (j > i) {
                Content(text.substr(i, j - i));
            }
            if (j == text.size()) {
                break;
            }
            HardBreak();
            i = j + ((text[j] == '\r' && j + 1 < text.size() && text[j + 1] == '\n') ? 2 : 1);
        }
    }

    // Moves the text out, so it is called once, at the end of a walk.
    std::string Take() { return std::move(m_out); }

private:
    // Only the breaks missing beyond those already trailing are written: with one CR LF at the end
    // and two required, it adds one. Nothing is written while the output is empty, and the request
    // is cleared either way.
    void FlushBreaks() {
        if (m_requiredBreaks > m_trailingBreaks && !m_out.empty()) {
            for (int k = m_trailingBreaks; k < m_requiredBreaks; ++k) {
                m_out += "\r\n";
            }
            m_trailingBreaks = m_requiredBreaks;
            m_afterTab = false;
        }
        m_requiredBreaks = 0;
    }

    // All content passes through here: breaks first, then the pending space, which is dropped at
    // the very start, right after a line break and right after a tab.
    void Content(std::string_view piece) {
        FlushBreaks();
        if (m_pendingSpace && !m_out.empty() && m_trailingBreaks == 0 && !m_afterTab) {
            m_out += ' ';
        }
        m_pendingSpace = false;
        m_out += piece;
        m_trailingBreaks = 0;
        m_afterTab = false;
    }

    std::string m_out;
    // The number of line breaks owed before the next content; it is 0 once they are written or
    // dropped.
    int m_requiredBreaks = 0;
    int m_trailingBreaks = 0;
    bool m_pendingSpace = false;
    bool m_afterTab = false;
};

// Walks the tree without recursion (parent and sibling links only), so a page nested
// any depth cannot overflow the stack.
class BodyTextWalker {
public:
    // An entered element's children are visited first. A node with nothing to descend into is left
    // if it was entered, and the walk moves on to the next node after it. NextAfter leaves each
    // ancestor it climbs out of, so the opening and closing breaks of an element pair up.
    std::string Walk(myhtml_tree_node_t* body) {
        myhtml_tree_node_t* node = myhtml_node_child(body);
        while (node != nullptr) {
            const bool entered = Enter(node);
            myhtml_tree_node_t* child = entered ? myhtml_node_child(node) : nullptr;
            if (child != nullptr) {
                node = child;
                continue;
            }
            if (entered) {
                Leave(node);
            }
            node = NextAfter(node, body);
        }
        return m_text.Take();
    }

private:
    // The next node in document order after node's subtree, leaving the elements we climb out of.
    myhtml_tree_node_t* NextAfter(myhtml_tree_node_t* node, myhtml_tree_node_t* body) {
        while (node != nullptr) {
            if (myhtml_tree_node_t* next = myhtml_node_next(node)) {
                return next;
            }
            node = myhtml_node_parent(node);
            // Reaching body ends the walk; body was never entered, so it is not left.
            if (node == nullptr || node == body) {
                return nullptr;
            }
            Leave(node);  // we only ever reach a child through an entered parent
        }
        return nullptr;
    }

    // Applies an element's opening effects; false when its subtree is not walked (and
    // Leave is then not called for it).
    bool Enter(myhtml_tree_node_t* node) {
        const myhtml_tag_id_t tag = myhtml_node_tag_id(node);
        // A text node has no subtree to walk; its text is emitted at once.
        if (tag == MyHTML_TAG__TEXT) {
            EmitText(node);
            return false;
        }
        if (IsSkippedTag(tag)) {
            return false;
        }
        // A hidden element drops its whole subtree, including any children that are visible.
        const ElementAttributes attributes = ReadAttributes(node);
        if (attributes.hidden || StyleHas(attributes.style, "display:none")) {
            return false;
        }
        if (tag == MyHTML_TAG_BR) {
            m_text.HardBreak();
            return false;
        }
        // StyleHas counts only whole values, so "white-space:pre" does not match pre-wrap and
        // pre-wrap needs its own test; pre-line is not treated as preformatted.
        if (IsPreformattedTag(tag) || StyleHas(attributes.style, "white-space:pre") ||
            StyleHas(attributes.style, "white-space:pre-wrap")) {
            m_preformatted.push_back(node);
        }
        // A tab goes before each cell that has an earlier cell among its siblings, so n cells in a
        // row give n-1 tabs and the first cell starts flush.
        if (IsCellTag(tag) && HasPreviousCell(node)) {
            m_text.Tab();
        }
        // The same request on entering and on leaving sets a paragraph off by a blank line on each
        // side, and FlushBreaks stops neighbouring blocks from stacking more.
        if (tag == MyHTML_TAG_P) {
            m_text.RequireBreaks(2);
        } else if (IsBlockTag(tag)) {
            m_text.RequireBreaks(1);
        }
        return true;
    }

    void Leave(myhtml_tree_node_t* node) {
        const myhtml_tag_id_t tag = myhtml_node_tag_id(node);
        // Only the element that pushed itself is popped, so inside nested pre elements the outer
        // one still keeps white space after the inner one is left.
        if (!m_preformatted.empty() && m_preformatted.back() == node) {
            m_preformatted.pop_back();
        }
        if (tag == MyHTML_TAG_P) {
            m_text.RequireBreaks(2);
        } else if (IsBlockTag(tag)) {
            m_text.RequireBreaks(1);
        }
    }

    void EmitText(myhtml_tree_node_t* node) {
        myhtml_tree_node_t* parent = myhtml_node_parent(node);
        // Text inside a cell has td or th as its parent and is still emitted.
        if (parent != nullptr && IsTableStructureTag(myhtml_node_tag_id(parent))) {
            return;  // white space between rows and cells is not rendered
        }
        std::size_t length = 0;
        const char* text = myhtml_node_text(node, &length);
        if (text == nullptr || length == 0) {
            return;
        }
        if (!m_preformatted.empty()) {
            m_text.PreservedText(std::string_view(text, length));
        } else {
            m_text.CollapsedText(std::string_view(text, length));
        }
    }

    // All earlier siblings are scanned, so text or other nodes between cells do not hide an
    // earlier cell.
    static bool HasPreviousCell(myhtml_tree_node_t* node) {
        for (myhtml_tree_node_t* p = myhtml_node_prev(node); p != nullptr; p = myhtml_node_prev(p)) {
            if (IsCellTag(myhtml_node_tag_id(p))) {
                return true;
            }
        }
        return false;
    }

    TextBuilder m_text;
    // Open elements that keep white space, innermost last.
    std::vector<myhtml_tree_node_t*> m_preformatted;
};

}  // namespace

std::string HtmlToText(std::string_view utf8Html) {
    if (utf8Html.empty()) {
        return {};  // an empty page has an empty body
    }
    // The allocator setting runs once per process; later calls return at once.
    KeepLargeBlocksForReuse();
    // One single-threaded parser per thread, but a fresh tree per document: reusing a tree
    // across documents is unsafe.
    thread_local ParserPtr parser = [] {
        ParserPtr created(myhtml_create());
        if (!created || myhtml_init(created.get(), MyHTML_OPTIONS_PARSE_MODE_SINGLE, 1, 0) != MyHTML_STATUS_OK) {
            throw std::bad_alloc();
        }
        return created;
    }();
    // A failure to create or initialise the tree is reported as bad_alloc, the same as for the
    // parser.
    TreePtr tree(myhtml_tree_create());
    if (!tree || myhtml_tree_init(tree.get(), parser.get()) != MyHTML_STATUS_OK) {
        throw std::bad_alloc();
    }
    // The parser miscounts text lengths around NUL characters (it cut a node inside a
    // multi-byte character). Browsers drop NUL from body text anyway, so drop it first.
    std::string withoutNul;
    // The copy is made only when a NUL is present. withoutNul lives until the function returns,
    // past both the parse and the walk.
    if (utf8Html.find('\0') != std::string_view::npos) {
        withoutNul.reserve(utf8Html.size());
        std::copy_if(utf8Html.begin(), utf8Html.end(), std::back_inserter(withoutNul),
                     [](char c) { return c != '\0'; });
        utf8Html = withoutNul;
    }
    if (myhtml_parse(tree.get(), MyENCODING_UTF_8, utf8Html.data(), utf8Html.size()) !=
        MyHTML_STATUS_OK) {
        // These messages carry no path; LoadHtmlText puts it in front.
        throw LoadError("the page could not be parsed");
    }
    myhtml_tree_node_t* body = myhtml_tree_get_node_body(tree.get());
    if (body == nullptr) {
        throw LoadError("the document has no body");
    }
    return BodyTextWalker().Walk(body);
}

std::string LoadHtmlText(const std::string& path) {
    const std::string bytes = ReadFileBytes(path);
    // The product is 64-bit, so no real file size overflows. A 50 MiB page needs 1000 MiB, and
    // with 800 MiB free it is refused before decoding or parsing.
    const std::uint64_t needed = static_cast<std::uint64_t>(bytes.size()) * kParseMemoryFactor;
    const std::uint64_t available = AvailableMemoryBytes();
    if (needed > available) {
        throw LoadError(path + ": the page is too large to read with the memory available (" +
                        std::to_string(needed >> 20) + " MB needed, " +
                        std::to_string(available >> 20) + " MB free)");
    }
    // A LoadError from decoding or parsing is thrown again with the path in front. bad_alloc is
    // not caught here and goes on to the caller.
    try {
        return HtmlToText(DecodeHtmlBytes(bytes));
    } catch (const LoadError& error) {
        throw LoadError(path + ": " + error.what());
    }
}

}  // namespace tallistro
