#pragma once
// The pages of an EPUB book in reading order: its META-INF/container.xml names the package
// file (the OPF), whose manifest names each item's part and whose spine puts the items in
// reading order. Every page's bytes are read from the zip under the book's archive budget,
// in one walk; a page is handed on as soon as every page before it has been, so only pages
// stored out of order wait in memory.

#include <functional>
#include <string>

#include "ArchiveEntries.h"

namespace tallistro {

// Hands `page` each spine item's part name (as in the zip) and its bytes, in reading order,
// each part once; a part the spine names and the zip lacks goes to `missing` with a message
// naming "LABEL!/PART". Throws LoadError naming `label` when the book has no container or
// package file, or either's XML is damaged; the errors of ReadArchiveMembers.
void VisitEbookPages(const ArchiveInput& input, const std::string& label, ArchiveBudget& budget,
                     const LoadControl& control,
                     const std::function<void(const std::string& part, std::string bytes)>& page,
                     const std::function<void(const std::string& message)>& missing);

// A manifest's href as a part name: percent escapes decoded, relative to the package file's
// folder ("" when it leaves the book).
std::string EbookPartName(const std::string& packagePart, const std::string& href);

}  // namespace tallistro
