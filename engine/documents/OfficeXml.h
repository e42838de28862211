#pragma once
// The XML parse every package reader of this folder uses (OfficeText.cpp), for the readers of
// other parts (an e-book's container and package files): in place, with no entities expanded
// from a DTD, and refused before the tree is built when it would take more than memoryBudget.
// Inside the documents library only: pugixml is no part of its interface.

#include <pugixml.hpp>

#include <cstdint>
#include <string>

namespace tallistro {

// Throws LoadError (without a file name) when the XML is not well formed or too large.
pugi::xml_document ParseOfficeXml(std::string& xml, std::uint64_t memoryBudget);

}  // namespace tallistro
