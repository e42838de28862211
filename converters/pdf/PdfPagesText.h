#pragma once
// A PDF's text as Poppler's text output gives it in its default reading order (not raw
// content order, not the physical layout that would put side-by-side mailing labels on one
// line): each page's lines end in "\n" and each page in a form feed. Poppler's library does
// the work inside the converter process; nothing here runs in the program itself.

#include <string>
#include <vector>

namespace tallistro {

struct PdfPagesOutcome {
    bool read = false;
    std::string text;  // when read: the pages' text; otherwise why the PDF was not read
};

// Converts the PDF held in `bytes` (taken: the document keeps them while it is open).
PdfPagesOutcome PdfPagesText(std::vector<char> bytes);

}  // namespace tallistro
