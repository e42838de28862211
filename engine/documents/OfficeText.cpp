#include "OfficeText.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "BoundedXml.h"
#include "FileBytes.h"

namespace tallistro {

namespace {

constexpr char kWordNamespace[] = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr char kStrictWordNamespace[] = "http://purl.oclc.org/ooxml/wordprocessingml/main";
constexpr char kCompatibilityNamespace[] =
    "http://schemas.openxmlformats.org/markup-compatibility/2006";
constexpr char kOfficeNamespace[] = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
constexpr char kTextNamespace[] = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";
constexpr char kTableNamespace[] = "urn:oasis:names:tc:opendocument:xmlns:table:1.0";
constexpr char kStyleNamespace[] = "urn:oasis:names:tc:opendocument:xmlns:style:1.0";
constexpr char kDrawingNamespace[] = "http://schemas.openxmlformats.org/drawingml/2006/main";
constexpr char kStrictDrawingNamespace[] = "http://purl.oclc.org/ooxml/drawingml/main";
constexpr char kSvgNamespace[] = "urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0";

constexpr char kNoPrefix[] = "\x01";  // matches no element name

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
    return kNoPrefix;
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
          m_table(PrefixOf(root, kTableNamespace)),
          m_svg(PrefixOf(root, kSvgNamespace)) {}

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
        if (m_annotation.Is(node) || m_note.Is(node) || m_changes.Is(node) || m_title.Is(node) ||
            m_description.Is(node)) {
            return false;  // an image's title and description are its alternative text
        }
        if (m_paragraph.Is(node) || m_heading.Is(node)) {
            m_lines.ParagraphStart();
            ++m_inParagraph;
            m_spacePending = false;
            m_atParagraphStart = true;
        } else if (m_space.Is(node)) {
            FlushSpace();  // white space written before <text:s/> stays, collapsed to one space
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
    const std::string m_svg;
    const Name m_paragraph{m_text + "p"}, m_heading{m_text + "h"}, m_space{m_text + "s"},
        m_tab{m_text + "tab"}, m_lineBreak{m_text + "line-break"}, m_note{m_text + "note"},
        m_changes{m_text + "tracked-changes"}, m_annotation{m_office + "annotation"},
        m_row{m_table + "table-row"}, m_cell{m_table + "table-cell"},
        m_coveredCell{m_table + "covered-table-cell"}, m_title{m_svg + "title"},
        m_description{m_svg + "desc"};
    const std::string m_spaceCount = m_text + "c";  // the attribute of <text:s> with its count
    LineBuilder m_lines;
    int m_inParagraph = 0;
    bool m_spacePending = false;
    bool m_atParagraphStart = true;
};

// The prefix of the first of `uris` that the root binds ("w:"), "" for a default namespace.
std::string PrefixOfAny(const pugi::xml_node& root, std::initializer_list<const char*> uris) {
    for (const char* uri : uris) {
        std::string prefix = PrefixOf(root, uri);
        if (prefix != kNoPrefix) {
            return prefix;
        }
    }
    return kNoPrefix;
}

// The lines of a Word part (the body, a header or a footer), built as the walk enters and
// leaves its nodes, and the headers and footers the body's sections name.
//
// Of an mc:AlternateContent exactly one branch is read: the first mc:Choice that holds text
// (w:t) this reader understands, else the mc:Fallback. Which Choices hold text is learnt in
// one pass before the walk, so nested alternatives cost no more than the rest of the part.
class WordLines {
public:
    explicit WordLines(const pugi::xml_node& root)
        : m_w(PrefixOfAny(root, {kWordNamespace, kStrictWordNamespace})),
          m_mc(PrefixOf(root, kCompatibilityNamespace)) {}

    // The body of a document, or the whole of a header or footer part.
    pugi::xml_node Start(const pugi::xml_node& root) const {
        if (const pugi::xml_node body = root.child(m_body.text.c_str())) {
            return body;
        }
        return m_header.Is(root) || m_footer.Is(root) ? root : pugi::xml_node();
    }

    void MarkChoicesWithText(const pugi::xml_node& start) {
        if (m_mc == kNoPrefix) {
            return;  // no alternatives in this part
        }
        std::vector<bool> holdsText;  // one per open element
        WalkXml(
            start,
            [&](const pugi::xml_node& node) {
                holdsText.push_back(m_text.Is(node));
                return node.type() == pugi::node_element;
            },
            [&](const pugi::xml_node& node) {
                const bool text = holdsText.back();
                holdsText.pop_back();
                if (text && !holdsText.empty()) {
                    holdsText.back() = true;
                }
                if (text && m_choice.Is(node)) {
                    m_choicesWithText.insert(node.internal_object());
                }
            });
    }

    // False when the node's children are no text.
    bool Enter(const pugi::xml_node& node) {
        if (node.type() != pugi::node_element) {
            return false;
        }
        const std::string_view name = node.name();
        // Properties (w:pPr, w:rPr, w:tcPr... which hold tab stops named w:tab) carry no text
        // of the body; a section's properties name its headers and footers.
        if (name.substr(0, m_w.size()) == m_w && EndsWithPr(name)) {
            NoteSection(node);
            return false;
        }
        if (m_choice.Is(node) || m_fallback.Is(node)) {
            return IsChosen(node);
        }
        if (m_text.Is(node)) {
            for (const pugi::xml_node& child : node.children()) {
                if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
                    m_lines.Text(child.value());
                }
            }
            return false;
        }
        if (m_tab.Is(node)) {
            m_lines.Char('\t');
        } else if (m_lineBreak.Is(node) || m_carriage.Is(node)) {
            m_lines.Char('\n');
        } else if (m_hyphen.Is(node)) {
            m_lines.Char('-');
        } else if (m_paragraph.Is(node)) {
            m_lines.ParagraphStart();
        } else if (m_row.Is(node)) {
            m_lines.RowStart();
        } else if (m_cell.Is(node)) {
            m_lines.CellStart();
        }
        return true;
    }

    void Leave(const pugi::xml_node& node) {
        if (m_paragraph.Is(node)) {
            m_lines.ParagraphEnd();
        } else if (m_cell.Is(node)) {
            m_lines.CellEnd();
        } else if (m_row.Is(node)) {
            m_lines.RowEnd();
        }
    }

    WordPartText Take() {
        WordPartText part{std::move(m_lines.out()), {}};
        for (const char* kind : {"header", "footer"}) {
            for (const char* type : {"first", "default", "even"}) {
                for (const auto& [reference, id] : m_references) {
                    if (reference == std::string(kind) + type &&
                        std::find(part.headersAndFooters.begin(), part.headersAndFooters.end(),
                                  id) == part.headersAndFooters.end()) {
                        part.headersAndFooters.push_back(id);
                    }
                }
            }
        }
        return part;
    }

private:
    bool IsChosen(const pugi::xml_node& branch) const {
        for (const pugi::xml_node& sibling : branch.parent().children()) {
            if (m_choice.Is(sibling) && m_choicesWithText.count(sibling.internal_object()) != 0) {
                return sibling == branch;  // the first Choice with text
            }
        }
        return m_fallback.Is(branch);
    }

    // A w:sectPr, or the w:pPr that ends a section with one: its w:headerReference and
    // w:footerReference, each kept as "header" or "footer", its type, and its r:id.
    void NoteSection(const pugi::xml_node& properties) {
        const pugi::xml_node section =
            m_section.Is(properties) ? properties : properties.child(m_section.text.c_str());
        for (const pugi::xml_node& reference : section.children()) {
            const char* kind = m_headerReference.Is(reference)   ? "header"
                               : m_footerReference.Is(reference) ? "footer"
                                                                 : nullptr;
            if (kind == nullptr) {
                continue;
            }
            std::string id;
            for (const pugi::xml_attribute& attribute : reference.attributes()) {
                if (XmlLocalName(attribute.name()) == "id") {
                    id = attribute.value();
                }
            }
            const std::string type = reference.attribute(m_type.c_str()).as_string("default");
            m_references.emplace_back(kind + type, id);
        }
    }

    const std::string m_w;  // the namespace prefixes, resolved once per part
    const std::string m_mc;
    const Name m_paragraph{m_w + "p"}, m_text{m_w + "t"}, m_tab{m_w + "tab"},
        m_lineBreak{m_w + "br"}, m_carriage{m_w + "cr"}, m_hyphen{m_w + "noBreakHyphen"},
        m_row{m_w + "tr"}, m_cell{m_w + "tc"}, m_body{m_w + "body"}, m_header{m_w + "hdr"},
        m_footer{m_w + "ftr"}, m_section{m_w + "sectPr"},
        m_headerReference{m_w + "headerReference"}, m_footerReference{m_w + "footerReference"},
        m_choice{m_mc + "Choice"}, m_fallback{m_mc + "Fallback"};
    const std::string m_type = m_w + "type";
    LineBuilder m_lines;
    std::unordered_set<pugi::xml_node_struct*> m_choicesWithText;
    std::vector<std::pair<std::string, std::string>> m_references;  // ("headerfirst", r:id)
};

// The lines of a presentation's slide (DrawingML text): each a:p a line, a:br a line break,
// a:tab a tab, a table's cells joined by tabs. Properties (a:pPr, whose tab stops are named
// a:tab, and p:nvSpPr...) hold no text; of an mc:AlternateContent the Fallback is read, the
// form every reader understands.
class SlideLines {
public:
    explicit SlideLines(const pugi::xml_node& root)
        : m_a(PrefixOfAny(root, {kDrawingNamespace, kStrictDrawingNamespace})),
          m_mc(PrefixOf(root, kCompatibilityNamespace)) {}

    bool Enter(const pugi::xml_node& node) {
        if (node.type() != pugi::node_element || EndsWithPr(node.name()) || m_choice.Is(node)) {
            return false;
        }
        if (m_text.Is(node)) {
            for (const pugi::xml_node& child : node.children()) {
                if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
                    m_lines.Text(child.value());
                }
            }
            return false;
        }
        if (m_tab.Is(node)) {
            m_lines.Char('\t');
        } else if (m_lineBreak.Is(node)) {
            m_lines.Char('\n');
        } else if (m_paragraph.Is(node)) {
            m_lines.ParagraphStart();
        } else if (m_row.Is(node)) {
            m_lines.RowStart();
        } else if (m_cell.Is(node)) {
            m_lines.CellStart();
        }
        return true;
    }

    void Leave(const pugi::xml_node& node) {
        if (m_paragraph.Is(node)) {
            m_lines.ParagraphEnd();
        } else if (m_cell.Is(node)) {
            m_lines.CellEnd();
        } else if (m_row.Is(node)) {
            m_lines.RowEnd();
        }
    }

    std::string& out() { return m_lines.out(); }

private:
    const std::string m_a;  // the namespace prefixes, resolved once per part
    const std::string m_mc;
    const Name m_paragraph{m_a + "p"}, m_text{m_a + "t"}, m_tab{m_a + "tab"},
        m_lineBreak{m_a + "br"}, m_row{m_a + "tr"}, m_cell{m_a + "tc"}, m_choice{m_mc + "Choice"};
    LineBuilder m_lines;
};

}  // namespace

std::string WordXmlToText(std::string xml, std::uint64_t memoryBudget) {
    return WordPartXmlToText(std::move(xml), memoryBudget).text;
}

WordPartText WordPartXmlToText(std::string xml, std::uint64_t memoryBudget) {
    pugi::xml_document document = ParseBoundedXml(xml, memoryBudget);
    const pugi::xml_node root = document.document_element();
    WordLines lines(root);
    const pugi::xml_node start = lines.Start(root);
    if (!start) {
        return {};
    }
    lines.MarkChoicesWithText(start);
    WalkXml(
        start, [&](const pugi::xml_node& node) { return lines.Enter(node); },
        [&](const pugi::xml_node& node) { lines.Leave(node); });
    return lines.Take();
}

std::string OpenDocumentXmlToText(std::string xml, std::uint64_t memoryBudget) {
    pugi::xml_document document = ParseBoundedXml(xml, memoryBudget);
    const pugi::xml_node root = document.document_element();
    OpenDocumentLines lines(root);
    const pugi::xml_node start = lines.Body(root);
    if (!start) {
        return {};
    }
    WalkXml(
        start, [&](const pugi::xml_node& node) { return lines.Enter(node); },
        [&](const pugi::xml_node& node) { lines.Leave(node); });
    return std::move(lines.out());
}

std::string OpenDocumentStylesXmlToText(std::string xml, std::uint64_t memoryBudget) {
    pugi::xml_document document = ParseBoundedXml(xml, memoryBudget);
    const pugi::xml_node root = document.document_element();
    const std::string office = PrefixOf(root, kOfficeNamespace);
    const std::string style = PrefixOf(root, kStyleNamespace);
    std::vector<std::string> parts;
    // The range's iterator keeps the name's pointer: the name must outlive the loop.
    const std::string masterPage = style + "master-page";
    for (const pugi::xml_node& page :
         root.child((office + "master-styles").c_str()).children(masterPage.c_str())) {
        for (const char* kind :
             {"header-first", "header", "header-left", "footer-first", "footer", "footer-left"}) {
            const pugi::xml_node part = page.child((style + kind).c_str());
            if (!part || !part.attribute((style + "display").c_str()).as_bool(true)) {
                continue;
            }
            OpenDocumentLines lines(root);
            WalkXml(
                part, [&](const pugi::xml_node& node) { return lines.Enter(node); },
                [&](const pugi::xml_node& node) { lines.Leave(node); });
            // Master pages often repeat one header: each text is read once.
            if (!lines.out().empty() &&
                std::find(parts.begin(), parts.end(), lines.out()) == parts.end()) {
                parts.push_back(std::move(lines.out()));
            }
        }
    }
    std::string text;
    for (const std::string& part : parts) {
        text += part;
    }
    return text;
}

std::vector<PackageRelationship> PackageRelationships(std::string xml, std::uint64_t memoryBudget) {
    pugi::xml_document document = ParseBoundedXml(xml, memoryBudget);
    std::vector<PackageRelationship> relationships;
    for (const pugi::xml_node& node : document.document_element().children()) {
        if (node.type() != pugi::node_element || XmlLocalName(node.name()) != "Relationship") {
            continue;
        }
        relationships.push_back(PackageRelationship{
            node.attribute("Id").as_string(), node.attribute("Type").as_string(),
            node.attribute("Target").as_string(),
            std::string_view(node.attribute("TargetMode").as_string()) == "External"});
    }
    return relationships;
}

}  // namespace tallistro

namespace tallistro {

std::string SlideXmlToText(std::string xml, std::uint64_t memoryBudget) {
    pugi::xml_document document = ParseBoundedXml(xml, memoryBudget);
    const pugi::xml_node root = document.document_element();
    SlideLines lines(root);
    WalkXml(
        root, [&](const pugi::xml_node& node) { return lines.Enter(node); },
        [&](const pugi::xml_node& node) { lines.Leave(node); });
    return std::move(lines.out());
}

std::vector<std::string> PresentationSlideIds(std::string xml, std::uint64_t memoryBudget) {
    pugi::xml_document document = ParseBoundedXml(xml, memoryBudget);
    std::vector<std::string> ids;
    for (const pugi::xml_node& list : document.document_element().children()) {
        if (list.type() != pugi::node_element || XmlLocalName(list.name()) != "sldIdLst") {
            continue;
        }
        for (const pugi::xml_node& slide : list.children()) {
            for (const pugi::xml_attribute& attribute : slide.attributes()) {
                if (std::string_view(attribute.name()).find(':') != std::string_view::npos &&
                    XmlLocalName(attribute.name()) == "id") {
                    ids.emplace_back(attribute.value());  // r:id, not the slide's own id
                }
            }
        }
    }
    return ids;
}

}  // namespace tallistro
