#pragma once
// The text of word-processor documents, from the XML parts that hold it: a DOCX's main part
// (word/document.xml, or as the package names it) and the headers and footers its sections
// name; an ODT's content.xml and the headers and footers of the master pages in styles.xml.
// Comments and notes live in other parts or are skipped. Which parts a package holds, and in
// what order they are read, is OfficePackage's to say; this reads one part at a time.
//
// Rules, as a browser renders a page's body: every paragraph (and heading) is a line, a
// line break ends the line, a tab stays a tab; the cells of a table row are separated by
// tabs and each row is a line (paragraphs inside one cell still break the line). Deleted
// text of tracked changes, field codes, an image's alternative text and the branch of an
// mc:AlternateContent not chosen are not text. Word parts in the strict namespace read as
// the transitional ones. Output is UTF-8 with LF line ends; the parser expands no entities
// from a DTD, so a document cannot make it fetch or grow anything.

#include <cstdint>
#include <string>
#include <vector>

#include "BoundedXml.h"

namespace tallistro {

// The XML is parsed in place, so it is taken by value. Throws LoadError (without a file
// name) when the XML is not well formed, or when its tree would take more than memoryBudget.
std::string WordXmlToText(std::string xml, std::uint64_t memoryBudget = kXmlMemoryBudget);

// A Word part's text, and for a main part the relationship ids (r:id) of the headers and
// footers its sections name, each once, in reading order: every header (first page, default,
// even), then every footer likewise.
struct WordPartText {
    std::string text;
    std::vector<std::string> headersAndFooters;
};
WordPartText WordPartXmlToText(std::string xml, std::uint64_t memoryBudget = kXmlMemoryBudget);

std::string OpenDocumentXmlToText(std::string xml, std::uint64_t memoryBudget = kXmlMemoryBudget);

// The headers and footers of an ODT's master pages (styles.xml), each page's first-page,
// default and left-page header, then its footers likewise; a text that repeats is read once.
std::string OpenDocumentStylesXmlToText(std::string xml,
                                        std::uint64_t memoryBudget = kXmlMemoryBudget);

// One relationship of an Office package's .rels part: its Id, Type and Target as written;
// external ones point outside the package.
struct PackageRelationship {
    std::string id;
    std::string type;
    std::string target;
    bool external = false;
};
std::vector<PackageRelationship> PackageRelationships(
    std::string xml, std::uint64_t memoryBudget = kXmlMemoryBudget);

// The text of a presentation's slide part (ppt/slides/slideN.xml): every paragraph a line,
// in the order the slide's shapes are written.
std::string SlideXmlToText(std::string xml, std::uint64_t memoryBudget = kXmlMemoryBudget);

// The relationship ids (r:id) of a presentation's slides, in the order ppt/presentation.xml's
// p:sldIdLst shows them.
std::vector<std::string> PresentationSlideIds(std::string xml,
                                              std::uint64_t memoryBudget = kXmlMemoryBudget);

}  // namespace tallistro
