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

#include <map>
#include <string>
#include <vector>

#include "ArchiveEntries.h"
#include "OfficeText.h"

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

// A part's XML turned into text by `toText`; a LoadError names the document, and the part
// unless it is the body (`part` empty), whose failures have always been the document's own.
template <typename ToText>
auto PartText(const std::string& label, const std::string& part, std::string xml,
              const ToText& toText) {
    try {
        return toText(std::move(xml));
    } catch (const LoadError& error) {
        throw LoadError(label + ": " + (part.empty() ? "" : part + ": ") + error.what());
    }
}

// The parts of a package read so far: part name → its bytes.
using PackageParts = std::map<std::string, std::string>;

// Reads the named parts that the zip holds into `parts` (those it lacks are left out, as are
// those already there), in one walk.
void ReadParts(const ArchiveInput& input, const std::string& label,
               const std::vector<std::string>& names, ArchiveBudget& budget,
               const LoadControl& control, PackageParts& parts);

// The relationships part of a part: "word/_rels/document.xml.rels" for "word/document.xml".
std::string RelationshipsPartOf(const std::string& part);

// The relationships that `relsPart` holds, none when it was not read; a damaged one throws
// LoadError naming the document and the part.
std::vector<PackageRelationship> Relationships(const std::string& label, const PackageParts& parts,
                                               const std::string& relsPart);

// The part the package's relationships (_rels/.rels) name as the office document
// (transitional or strict type), `fallback` when they name none.
std::string MainPart(const std::string& label, const PackageParts& parts, const char* fallback);

// A relationship's target as a part name inside the package: relative to the folder of the
// part whose relationships name it, or to the package's root when it starts with "/"; "."
// and ".." segments are resolved ("" when ".." would leave the package).
std::string ResolvePartName(const std::string& sourcePart, const std::string& target);

}  // namespace tallistro
