#pragma once
// The cells of a workbook sheet's XML, in order, as the workbook tests compare them:
// "A1=text" for a text cell (its XML escapes undone) and "B2#2" for a number cell, so a
// test states each cell's kind along with its value. A cell of any other kind (a formula, a
// shared string) comes out as "A1?", which no expectation holds.

#include <string>
#include <vector>

namespace tallistro::test {

inline std::string XmlText(const std::string& xml) {
    std::string text;
    for (std::size_t at = 0; at < xml.size();) {
        if (xml[at] != '&') {
            text.push_back(xml[at++]);
            continue;
        }
        const std::size_t end = xml.find(';', at);
        const std::string name = xml.substr(at + 1, end - at - 1);
        text += name == "amp"    ? "&"
                : name == "lt"   ? "<"
                : name == "gt"   ? ">"
                : name == "quot" ? "\""
                                 : "'";
        at = end + 1;
    }
    return text;
}

// A plain scan: cells can be long.
inline std::vector<std::string> SheetCells(const std::string& sheetXml) {
    std::vector<std::string> cells;
    std::size_t at = 0;
    while ((at = sheetXml.find("<c r=\"", at)) != std::string::npos) {
        const std::size_t refStart = at + 6;
        const std::size_t refEnd = sheetXml.find('"', refStart);
        const std::string ref = sheetXml.substr(refStart, refEnd - refStart);
        const std::size_t tagEnd = sheetXml.find('>', refEnd);
        if (sheetXml[tagEnd - 1] == '/') {
            at = tagEnd;  // an empty cell
            continue;
        }
        const std::string tag = sheetXml.substr(at, tagEnd - at);
        const std::size_t cellEnd = sheetXml.find("</c>", tagEnd);
        const std::string body = sheetXml.substr(tagEnd + 1, cellEnd - tagEnd - 1);
        if (tag.find("t=\"inlineStr\"") != std::string::npos && body.starts_with("<is><t")) {
            const std::size_t textStart = body.find('>', 6) + 1;
            const std::size_t textEnd = body.rfind("</t>");
            cells.push_back(ref + "=" + XmlText(body.substr(textStart, textEnd - textStart)));
        } else if (tag.find(" t=\"") == std::string::npos && body.starts_with("<v>")) {
            cells.push_back(ref + "#" + body.substr(3, body.size() - 7));
        } else {
            cells.push_back(ref + "?");
        }
        at = cellEnd;
    }
    return cells;
}

}  // namespace tallistro::test
