#pragma once
// The body text of word-processor documents, from the XML part that holds it: a DOCX's
// word/document.xml, an ODT's content.xml. Headers, footers, comments and notes live in
// other parts or are skipped, so only the body is read.
//
// Rules, as a browser renders a page's body: every paragraph (and heading) is a line, a
// line break ends the line, a tab stays a tab; the cells of a table row are separated by
// tabs and each row is a line (paragraphs inside one cell still break the line). Deleted
// text of tracked changes, field codes and the fallback copy of drawings are not text.
// Output is UTF-8 with LF line ends; the parser expands no entities from a DTD, so a
// document cannot make it fetch or grow anything.

#include <cstdint>
#include <string>

namespace tallistro {

// What a parsed part may take: the XML itself (parsed in place) and a node of about 64 bytes
// for each element. A part of many tiny elements (a few hundred kilobytes zipped can hold
// hundreds of millions of "<w:p/>") would take gigabytes as a tree, so it is refused before
// the tree is built.
inline constexpr std::uint64_t kXmlMemoryBudget = std::uint64_t{2} << 30;

// The XML is parsed in place, so it is taken by value. Throws LoadError (without a file
// name) when the XML is not well formed, or when its tree would take more than memoryBudget.
std::string WordXmlToText(std::string xml, std::uint64_t memoryBudget = kXmlMemoryBudget);
std::string OpenDocumentXmlToText(std::string xml, std::uint64_t memoryBudget = kXmlMemoryBudget);

}  // namespace tallistro
