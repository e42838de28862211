/*
 * Turns spreadsheet XML into sheet text laid out by SheetRows, each part parsed through
 * ParseBoundedXml with a memory budget and every element and attribute matched by local name. For
 * a workbook, WorkbookSheets and WorkbookSharedStrings give the lists a worksheet needs, and
 * WorksheetRows places each <c> of sheetData at the row its <row> gives and the column its
 * reference gives, turning shared-string indexes and booleans into shown text. For OpenDocument,
 * OpenDocumentSheets takes each table directly under the spreadsheet element; a row's cells are
 * first gathered into runs of the same text, then written once per repeat of the row, clamped to
 * the sheet's rows and columns.
 */
#include "SpreadsheetXml.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "FileBytes.h"
#include "SheetRows.h"

namespace tallistro {

namespace {

bool Is(const pugi::xml_node& node, std::string_view localName) {
    return node.type() == pugi::node_element && XmlLocalName(node.name()) == localName;
}

// The attribute whose local name is `localName` ("r:id" for "id"), or an empty one.
pugi::xml_attribute AttributeOf(const pugi::xml_node& node, std::string_view localName) {
    for (const pugi::xml_attribute& attribute : node.attributes()) {
        if (XmlLocalName(attribute.name()) == localName) {
            return attribute;
        }
    }
    return {};
}

// The first descendant element with the local name (found without recursion).
pugi::xml_node FindElement(const pugi::xml_node& root, std::string_view localName) {
    pugi::xml_node found;
    WalkXml(
        root,
        [&](const pugi::xml_node& node) {
            // Once a match is held, returning false keeps the walk from descending further, and
            // the check on found keeps the first match should later nodes still be visited.
            if (!found && Is(node, localName)) {
                found = node;
            }
            return !found;
        },
        [](const pugi::xml_node&) {});
    return found;
}

// The text of a string item (<si>, <is>): its <t>, or its runs' <t>s; phonetic runs left out.
std::string StringItemText(const pugi::xml_node& item) {
    std::string text;
    for (const pugi::xml_node& child : item.children()) {
        if (Is(child, "t")) {
            text += child.text().get();
        } else if (Is(child, "r")) {
            for (const pugi::xml_node& part : child.children()) {
                if (Is(part, "t")) {
                    text += part.text().get();
                }
            }
        }
    }
    return text;
}

// Only a whole string of decimal digits that fits in 64 bits counts: "12" gives 12, while "",
// "12a" and "-1" give 0, which callers treat as absent.
std::uint64_t Number(std::string_view digits) {
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return error == std::errc() && end == digits.data() + digits.size() ? value : 0;
}

// A cell reference ("AB12") as a 0-based column and row; `false` when it is not one.
bool ParseCellReference(std::string_view reference, std::uint64_t& column, std::uint64_t& row) {
    std::size_t letters = 0;
    std::uint64_t columnNumber = 0;
    while (letters < reference.size() && letters < 4 && reference[letters] >= 'A' &&
           reference[letters] <= 'Z') {
        columnNumber = columnNumber * 26 + static_cast<std::uint64_t>(reference[letters] - 'A' + 1);
        ++letters;
    }
    const std::uint64_t rowNumber = Number(reference.substr(letters));
    if (letters == 0 || rowNumber == 0) {
        return false;
    }
    column = columnNumber - 1;
    row = rowNumber - 1;
    return true;
}

// A worksheet cell's value as shown.
std::string WorksheetCellValue(const pugi::xml_node& cell,
                               const std::vector<std::string>& sharedStrings) {
    // A missing t attribute reads as an empty type and falls through to the plain value.
    const std::string_view type = AttributeOf(cell, "t").value();
    if (type == "inlineStr") {
        for (const pugi::xml_node& child : cell.children()) {
            if (Is(child, "is")) {
                return StringItemText(child);
            }
        }
        return {};
    }
    std::string_view value;
    // When a cell has several <v> children, the last one is used.
    for (const pugi::xml_node& child : cell.children()) {
        if (Is(child, "v")) {
            value = child.text().get();
        }
    }
    if (type == "s") {
        // An empty <v> or an index past the end of the shared strings gives an empty cell.
        const std::uint64_t index = Number(value);
        return !value.empty() && index < sharedStrings.size() ? sharedStrings[index]
                                                              : std::string();
    }
    if (type == "b") {
        return value == "1" ? "TRUE" : value == "0" ? "FALSE" : std::string(value);
    }
    return std::string(value);  // a number as written, a formula's string, an error's text
}

// The most spaces one <text:s> may stand for.
constexpr std::uint64_t kMostSpaces = 1024;

std::uint64_t RepeatOf(const pugi::xml_node& node, std::string_view localName, std::uint64_t most) {
    // A missing or unreadable count gives 0, clamped up to 1; a count of 5000 on <text:s> becomes
    // 1024.
    const std::uint64_t repeat = Number(AttributeOf(node, localName).value());
    return std::clamp<std::uint64_t>(repeat, 1, most);
}

// The paragraphs an OpenDocument cell shows, joined by a space; comments left out.
std::string OpenDocumentCellText(const pugi::xml_node& cell) {
    std::string text;
    int paragraphs = 0;  // open paragraphs around the node
    bool anyParagraph = false;
    WalkXml(
        cell,
        [&](const pugi::xml_node& node) {
            if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) {
                // Text outside any paragraph is not shown.
                text += paragraphs > 0 ? node.value() : "";
                return false;
            }
            // Returning false skips the annotation's children, so its paragraphs never count.
            if (Is(node, "annotation")) {
                return false;
            }
            if (Is(node, "p") || Is(node, "h")) {
                // A space goes only before a paragraph opening at the top level after an earlier
                // one: <p>a</p><p>b</p> gives "a b", while a paragraph nested in another adds
                // none.
                text += anyParagraph && paragraphs == 0 ? " " : "";
                anyParagraph = true;
                ++paragraphs;
            } else if (paragraphs > 0 && Is(node, "s")) {
                // <text:s text:c="3"/> stands for three spaces; without c it is one.
                text.append(RepeatOf(node, "c", kMostSpaces), ' ');
            } else if (paragraphs > 0 && (Is(node, "tab") || Is(node, "line-break"))) {
                text += ' ';
            }
            return true;
        },
        [&](const pugi::xml_node& node) {
            if (Is(node, "p") || Is(node, "h")) {
                --paragraphs;
            }
        });
    return text;
}

// A run of a table row's cells that show the same text: its first column, how many, the text.
struct ShownCell {
    std::uint64_t column;
    std::uint64_t repeat;
    std::string text;
};
std::vector<ShownCell> OpenDocumentRowCells(const pugi::xml_node& row) {
    std::vector<ShownCell> cells;
    std::uint64_t column = 0;
    for (const pugi::xml_node& cell : row.children()) {
        if (!Is(cell, "table-cell") && !Is(cell, "covered-table-cell")) {
            continue;
        }
        // Every cell, shown or not, advances the column by its repeat, so empty and covered cells
        // keep later cells in their columns.
        const std::uint64_t repeat = RepeatOf(cell, "number-columns-repeated", kSheetColumns);
        std::string text = OpenDocumentCellText(cell);
        // Cells that are empty or hold only spaces are not kept, so a row of blank cells yields no
        // runs.
        if (text.find_first_not_of(' ') != std::string::npos) {
            // The repeat is cut at the sheet's edge: a run starting at column 16380 with repeat 10
            // keeps 4.
            cells.push_back({column, std::min(repeat, kSheetColumns - column), std::move(text)});
        }
        column += repeat;
        if (column >= kSheetColumns) {
            break;
        }
    }
    return cells;
}

// The rows of one <table:table>: its rows wherever they sit (in row groups, header rows).
std::string OpenDocumentTableRows(const pugi::xml_node& table, std::uint64_t byteLimit) {
    SheetRows rows(byteLimit);
    std::uint64_t rowIndex = 0;
    WalkXml(
        table,
        [&](const pugi::xml_node& node) {
            if (node == table) {
                return true;
            }
            if (Is(node, "table") || rowIndex >= kSheetRows) {
                return false;  // a table inside a cell is not a row of this one
            }
            // Any other element, such as a row group or header rows, is descended into so its rows
            // are found; non-element nodes are not.
            if (!Is(node, "table-row")) {
                return node.type() == pugi::node_element;
            }
            const std::uint64_t repeat = RepeatOf(node, "number-rows-repeated", kSheetRows);
            const std::vector<ShownCell> cells = OpenDocumentRowCells(node);
            // A repeated row writes its runs once per repeat, stopping at the sheet's last row; a
            // huge repeat of a non-empty row is stopped by SheetRows' byte limit instead.
            for (std::uint64_t k = 0; !cells.empty() && k < repeat && rowIndex + k < kSheetRows;
                 ++k) {
                for (const ShownCell& cell : cells) {
                    for (std::uint64_t c = 0; c < cell.repeat; ++c) {
                        rows.Cell(rowIndex + k, cell.column + c, cell.text);
                    }
                }
            }
            // Rows with no shown cells still advance the index by their repeat, so later rows land
            // on the right line.
            rowIndex += repeat;
            // Returning false keeps the walk out of the row's cells, which were read above.
            return false;
        },
        [](const pugi::xml_node&) {});
    return rows.Take();
}

}  // namespace

void OpenDocumentSheets(std::string xml, const std::string& label, std::uint64_t byteLimit,
                        const SheetVisitor& visit, std::uint64_t memoryBudget) {
    pugi::xml_document document;
    try {
        // Only a parse failure aborts the whole file, rethrown with the label and part name.
        document = ParseBoundedXml(xml, memoryBudget);
    } catch (const LoadError& error) {
        throw LoadError(label + ": content.xml: " + error.what());
    }
    const pugi::xml_node spreadsheet = FindElement(document, "spreadsheet");
    // With no spreadsheet element the found node is empty, has no children, and no sheet is
    // visited.
    for (const pugi::xml_node& table : spreadsheet.children()) {
        if (!Is(table, "table")) {
            continue;
        }
        SheetText sheet{AttributeOf(table, "name").value(), {}, {}};
        try {
            sheet.rows = OpenDocumentTableRows(table, byteLimit);
        } catch (const LoadError& error) {
            sheet.failure = label + "!/" + sheet.name + ": " + error.what();
        }
        visit(std::move(sheet));
    }
}

std::vector<WorkbookSheet> WorkbookSheets(std::string xml, std::uint64_t memoryBudget) {
    const pugi::xml_document document = ParseBoundedXml(xml, memoryBudget);
    std::vector<WorkbookSheet> sheets;
    // A missing <sheets> gives an empty node and so an empty list.
    const pugi::xml_node list = FindElement(document, "sheets");
    for (const pugi::xml_node& sheet : list.children()) {
        if (Is(sheet, "sheet")) {
            sheets.push_back(
                {AttributeOf(sheet, "name").value(), AttributeOf(sheet, "id").value()});
        }
    }
    return sheets;
}

std::vector<std::string> WorkbookSharedStrings(std::string xml, std::uint64_t memoryBudget) {
    const pugi::xml_document document = ParseBoundedXml(xml, memoryBudget);
    std::vector<std::string> strings;
    // Only <si> elements directly under the root count, each taking the next index, which is what
    // an "s" cell's value refers to.
    for (const pugi::xml_node& item : document.document_element().children()) {
        if (Is(item, "si")) {
            strings.push_back(StringItemText(item));
        }
    }
    return strings;
}

std::string WorksheetRows(std::string xml, const std::vector<std::string>& sharedStrings,
                          std::uint64_t byteLimit, std::uint64_t memoryBudget) {
    const pugi::xml_document document = ParseBoundedXml(xml, memoryBudget);
    SheetRows rows(byteLimit);
    std::uint64_t rowIndex = 0;
    bool anyRow = false;
    for (const pugi::xml_node& row : FindElement(document, "sheetData").children()) {
        if (!Is(row, "row")) {
            continue;
        }
        const std::uint64_t number = Number(AttributeOf(row, "r").value());
        // The row's r is 1-based; a row without a usable one follows the previous row, or is row 0
        // if first: r=3, none, r=7 give rows 2, 3 and 6.
        rowIndex = number > 0 ? number - 1 : anyRow ? rowIndex + 1 : 0;
        anyRow = true;
        // The column restarts at 0 for each row and is overwritten only when a cell's reference
        // parses.
        std::uint64_t column = 0;
        for (const pugi::xml_node& cell : row.children()) {
            if (!Is(cell, "c")) {
                continue;
            }
            // The row element says the row; a cell without a reference follows the last one.
            std::uint64_t referencedRow = 0;
            // The reference's row part goes into a discarded value, so a cell whose reference
            // names another row is still placed in this row.
            ParseCellReference(AttributeOf(cell, "r").value(), column, referencedRow);
            rows.Cell(rowIndex, column, WorksheetCellValue(cell, sharedStrings));
            ++column;
        }
    }
    return rows.Take();
}

}  // namespace tallistro
