#pragma once
// Which parts of a Word, OpenDocument or PowerPoint file hold its text, and in what order
// they are read: the body first, then its headers and footers (first page, default, even),
// each once. A DOCX's main part is the one its _rels/.rels names as the office document
// (transitional or strict relationship type), word/document.xml when it names none; the
// headers and footers are the parts the main part's relationships give for the ids its
// sections name. An ODT's body is content.xml; its headers and footers are those of
// styles.xml's master pages. A PPTX's slides are read in the order of its presentation
// part's slide list (the part _rels/.rels names, ppt/presentation.xml when it names none);
// an ODP's in content.xml's order.
//
// The parts are read from the zip in a few walks (OfficeText.h turns each into lines), every
// byte charged to the document's archive budget; each part's XML has its own memory budget.

#include <string>

#include "ArchiveEntries.h"

namespace tallistro {

// The text of the DOCX in `input`, lines ending in LF. Throws LoadError naming `label` when
// the file holds no main part or a part's XML is damaged; ArchiveOverLimit and the other
// errors of ReadArchiveMembers.
std::string WordPackageText(const ArchiveInput& input, const std::string& label,
                            ArchiveBudget& budget, const LoadControl& control);

// The same for an ODT.
std::string OpenDocumentPackageText(const ArchiveInput& input, const std::string& label,
                                    ArchiveBudget& budget, const LoadControl& control);

// The text of an ODP: every slide's paragraphs (and its notes), in the slides' order.
std::string OpenDocumentPresentationPackageText(const ArchiveInput& input, const std::string& label,
                                                ArchiveBudget& budget, const LoadControl& control);

// The text of a PPTX: its slides in the presentation's order (ppt/presentation.xml's slide
// list, through its relationships), each slide's paragraphs in the order they are written.
// Throws LoadError naming `label` when it holds no presentation part or a part's XML is
// damaged; the errors of ReadArchiveMembers.
std::string PresentationPackageText(const ArchiveInput& input, const std::string& label,
                                    ArchiveBudget& budget, const LoadControl& control);

// A relationship's target as a part name inside the package: relative to the folder of the
// part whose relationships name it, or to the package's root when it starts with "/"; "."
// and ".." segments are resolved ("" when ".." would leave the package).
std::string ResolvePartName(const std::string& sourcePart, const std::string& target);

}  // namespace tallistro
