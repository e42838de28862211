#include "OfficeText.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "FileBytes.h"

namespace tallistro {

namespace {

constexpr char kWordNamespace[] = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr char kCompatibilityNamespace[] =
    "http://schemas.openxmlformats.org/markup-compatibility/2006";
constexpr char kOfficeNamespace[] = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
constexpr char kTextNamespace[] = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";
constexpr char kTableNamespace[] = "urn:oasis:names:tc:opendocument:xmlns:table:1.0";

constexpr std::uint64_t kBytesPerElement = 64;  // pugixml's node on a 64-bit machine

pugi::xml_document Parse(std::string& xml, std::uint64_t memoryBudget) {
    // Every element starts with '<' (so do comments and the like, counted too: a bound).
    const auto elements = static_cast<std::uint64_t>(std::count(xml.begin(), xml.end(), '<'));
    if (elements * kBytesPerElement + xml.size() > memoryBudget) {
        throw LoadError("the document's XML holds " + std::to_string(elements) +
                        " elements, more than can be read within " +
                        std::to_string(memoryBudget >> 20) + " MB");
    }
    pugi::xml_document document;
    const unsigned options =
        pugi::parse_escapes | pugi::parse_ws_pcdata | pugi::parse_cdata | pugi::parse_eol;
    const pugi::xml_parse_result result =
        document.load_buffer_inplace(xml.data(), xml.size(), options, pugi::encoding_utf8);
    if (!result) {
        throw LoadError(std::string("the document's XML is damaged (") + result.description() +
                        " at byte " + std::to_string(result.offset) + ")");
    }
    return document;
}

// The prefix the root element binds to a namespace ("w:"), or "" when it is the default.
std::string PrefixOf(const pugi::xml_node& root, const char* uri) {
    for (const pugi::xml_attribute& attribute : root.attributes()) {
        const std::string_view name = attribute.name();
        if (std::strcmp(attribute.value(), uri) != 0) {
            continue;
        }
        if (name == "xmlns") {
            return {};
        }
        if (name.substr(0, 6) == "xmlns:") {
            return std::string(name.substr(6)) + ":";
        }
    }
    return "\x01";  // matches no element name
}

// Element names with their namespace prefix, resolved once per document.
struct Name {
    std::string text;
    bool Is(const pugi::xml_node& node) const { return text == node.name(); }
};

// Builds the lines: paragraphs end lines, except that inside a table cell the break after
// the cell's last paragraph is left out (the cell ends with a tab or the row's line end).
class LineBuilder {
public:
    void Text(std::string_view text) {
        FlushCellBreak();
        m_out.append(text);
    }
    void Char(char c) {
        FlushCellBreak();
        m_out.push_back(c);
    }
    void ParagraphStart() { FlushCellBreak(); }
    void ParagraphEnd() {
        if (m_cells.empty()) {
            m_out.push_back('\n');
        } else {
            m_cellBreak = true;
        }
    }
    void RowStart() { m_cells.push_back(0); }
    void CellStart() {
        if (m_cells.empty()) {
            m_cells.push_back(0);  // a cell outside a row: treat it as a row of its own
        }
        if (m_cells.back()++ > 0) {
            m_out.push_back('\t');
        }
        m_cellBreak = false;
    }
    void CellEnd() { m_cellBreak = false; }
    void RowEnd() {
        if (!m_cells.empty()) {
            m_cells.pop_back();
        }
        m_cellBreak = false;
        m_out.push_back('\n');
    }
    std::string& out() { return m_out; }

private:
    void FlushCellBreak() {
        if (m_cellBreak) {
            m_out.push_back('\n');
            m_cellBreak = false;
        }
    }
    std::string m_out;
    std::vector<int> m_cells;  // cells begun in each open row, innermost last
    bool m_cellBreak = false;
};

// Visits the tree without recursion (documents may nest deeply): enter returns false to skip
// a node's children; leave runs after them.
template <typename Enter, typename Leave>
void Walk(pugi::xml_node root, Enter enter, Leave leave) {
    pugi::xml_node node = root;
    while (node) {
        if (enter(node) && node.first_child()) {
            node = node.first_child();
            continue;
        }
        leave(node);
        while (node != root && !node.next_sibling()) {
            node = node.parent();
            leave(node);
        }
        if (node == root) {
            return;
        }
        node = node.next_sibling();
    }
}

bool EndsWithPr(std::string_view name) {
    return name.size() > 2 && name.substr(name.size() - 2) == "Pr";
}

// The lines of an OpenDocument text's body, built as the walk enters and leaves its nodes.
// White space inside a paragraph collapses to one space and is dropped at the start and the
// end of the paragraph; <text:s/>, <text:tab/> and <text:line-break/> are kept as written.
// Notes, annotations and tracked changes are no body text.
class OpenDocumentLines {
public:
    explicit OpenDocumentLines(const pugi::xml_node& root)
        : m_office(PrefixOf(root, kOfficeNamespace)),
          m_text(PrefixOf(root, kTextNamespace)),
          m_table(PrefixOf(root, kTableNamespace)) {}

    pugi::xml_node Body(const pugi::xml_node& root) const {
        return root.child((m_office + "body").c_str());
    }

    // False when the node's children are no text.
    bool Enter(const pugi::xml_node& node) {
        if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) {
            if (m_inParagraph != 0) {  // else indentation between block elements
                Characters(node.value());
            }
            return false;
        }
        if (node.type() != pugi::node_element) {
            return false;
        }
        if (m_annotation.Is(node) || m_note.Is(node) || m_changes.Is(node)) {
            return false;
        }
        if (m_paragraph.Is(node) || m_heading.Is(node)) {
            m_lines.ParagraphStart();
            ++m_inParagraph;
            m_spacePending = false;
            m_atParagraphStart = true;
        } else if (m_space.Is(node)) {
            m_spacePending = false;
            m_atParagraphStart = false;
            const int count = std::max(1, node.attribute(m_spaceCount.c_str()).as_int(1));
            m_lines.Text(std::string(static_cast<std::size_t>(std::min(count, 1000)), ' '));
        } else if (m_tab.Is(node)) {
            FlushSpace();
            m_lines.Char('\t');
        } else if (m_lineBreak.Is(node)) {
            m_spacePending = false;
            m_lines.Char('\n');
            m_atParagraphStart = true;
        } else if (m_row.Is(node)) {
            m_lines.RowStart();
        } else if (m_cell.Is(node) || m_coveredCell.Is(node)) {
            m_lines.CellStart();
        }
        return true;
    }

    void Leave(const pugi::xml_node& node) {
        if (m_paragraph.Is(node) || m_heading.Is(node)) {
            --m_inParagraph;
            m_spacePending = false;  // trailing white space of a paragraph is dropped
            m_lines.ParagraphEnd();
        } else if (m_cell.Is(node) || m_coveredCell.Is(node)) {
            m_lines.CellEnd();
        } else if (m_row.Is(node)) {
            m_lines.RowEnd();
        }
    }

    std::string& out() { return m_lines.out(); }

private:
    // Text inside a paragraph: its words, each run of white space before one a single space.
    void Characters(std::string_view value) {
        std::size_t i = 0;
        while (i < value.size()) {
            const std::size_t word = value.find_first_not_of(" \t\r\n", i);
            if (word != i) {
                m_spacePending = true;
            }
            if (word == std::string_view::npos) {
                break;
            }
            const std::size_t end = std::min(value.find_first_of(" \t\r\n", word), value.size());
            FlushSpace();
            m_lines.Text(value.substr(word, end - word));
            i = end;
        }
    }

    void FlushSpace() {
        if (m_spacePending && !m_atParagraphStart) {
            m_lines.Char(' ');
        }
        m_spacePending = false;
        m_atParagraphStart = false;
    }

    const std::string m_office;  // the namespace prefixes, resolved once per document
    const std::string m_text;
    const std::string m_table;
    const Name m_paragraph{m_text + "p"}, m_heading{m_text + "h"}, m_space{m_text + "s"},
        m_tab{m_text + "tab"}, m_lineBreak{m_text + "line-break"}, m_note{m_text + "note"},
        m_changes{m_text + "tracked-changes"}, m_annotation{m_office + "annotation"},
        m_row{m_table + "table-row"}, m_cell{m_table + "table-cell"},
        m_coveredCell{m_table + "covered-table-cell"};
    const std::string m_spaceCount = m_text + "c";  // the attribute of <text:s> with its count
    LineBuilder m_lines;
    int m_inParagraph = 0;
    bool m_spacePending = false;
    bool m_atParagraphStart = true;
};

}  // namespace

std::string WordXmlToText(std::string xml, std::uint64_t memoryBudget) {
    pugi::xml_document document = Parse(xml, memoryBudget);
    const pugi::xml_node root = document.document_element();
    const std::string w = PrefixOf(root, kWordNamespace);
    const std::string mc = PrefixOf(root, kCompatibilityNamespace);
    const Name paragraph{w + "p"}, text{w + "t"}, tab{w + "tab"}, lineBreak{w + "br"},
        carriage{w + "cr"}, hyphen{w + "noBreakHyphen"}, row{w + "tr"}, cell{w + "tc"},
        body{w + "body"}, fallback{mc + "Fallback"};
    pugi::xml_node start = root.child(body.text.c_str());
    if (!start) {
        return {};
    }
    LineBuilder lines;
    Walk(
        start,
        [&](const pugi::xml_node& node) {
            if (node.type() != pugi::node_element) {
                return false;
            }
            const std::string_view name = node.name();
            // Properties (w:pPr, w:rPr, w:tcPr... which hold tab stops named w:tab) and the
            // fallback copy of drawings carry no text of the body.
            if (name.substr(0, w.size()) == w && EndsWithPr(name)) {
                return false;
            }
            if (fallback.Is(node)) {
                return false;
            }
            if (text.Is(node)) {
                for (const pugi::xml_node& child : node.children()) {
                    if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
                        lines.Text(child.value());
                    }
                }
                return false;
            }
            if (tab.Is(node)) {
                lines.Char('\t');
            } else if (lineBreak.Is(node) || carriage.Is(node)) {
                lines.Char('\n');
            } else if (hyphen.Is(node)) {
                lines.Char('-');
            } else if (paragraph.Is(node)) {
                lines.ParagraphStart();
            } else if (row.Is(node)) {
                lines.RowStart();
            } else if (cell.Is(node)) {
                lines.CellStart();
            }
            return true;
        },
        [&](const pugi::xml_node& node) {
            if (paragraph.Is(node)) {
                lines.ParagraphEnd();
            } else if (cell.Is(node)) {
                lines.CellEnd();
            } else if (row.Is(node)) {
                lines.RowEnd();
            }
        });
    return std::move(lines.out());
}

std::string OpenDocumentXmlToText(std::string xml, std::uint64_t memoryBudget) {
    pugi::xml_document document = Parse(xml, memoryBudget);
    const pugi::xml_node root = document.document_element();
    OpenDocumentLines lines(root);
    const pugi::xml_node start = lines.Body(root);
    if (!start) {
        return {};
    }
    Walk(
        start, [&](const pugi::xml_node& node) { return lines.Enter(node); },
        [&](const pugi::xml_node& node) { lines.Leave(node); });
    return std::move(lines.out());
}

}  // namespace tallistro
