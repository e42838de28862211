#pragma once
// The one way the document readers parse an XML part: in place, expanding no entities from a
// DTD (so a document cannot make the parser fetch or grow anything), and refused before the
// tree is built when its nodes would take more than a memory budget.

#include <pugixml.hpp>

#include <cstdint>
#include <string>
#include <string_view>

namespace tallistro {

// What a parsed part may take: the XML itself (parsed in place) and a node of about 64 bytes
// for each element. A part of many tiny elements (a few hundred kilobytes zipped can hold
// hundreds of millions of "<w:p/>") would take gigabytes as a tree.
inline constexpr std::uint64_t kXmlMemoryBudget = std::uint64_t{2} << 30;

// `xml` must outlive the document. Throws LoadError (without a file name) when the XML is
// not well formed, or when its tree would take more than memoryBudget.
pugi::xml_document ParseBoundedXml(std::string& xml, std::uint64_t memoryBudget);

// The local part of a qualified name: "row" of "x:row".
std::string_view XmlLocalName(std::string_view name);

// Visits the tree under root without recursion (documents may nest deeply): enter returns
// false to skip a node's children; leave runs after them.
template <typename Enter, typename Leave>
void WalkXml(pugi::xml_node root, Enter enter, Leave leave) {
    pugi::xml_node node = root;
    while (node) {
        if (enter(node) && node.first_child()) {
            node = node.first_child();
            continue;
        }
        leave(node);
        while (node != root && !node.next_sibling()) {
            node = node.parent();
            leave(node);
        }
        if (node == root) {
            return;
        }
        node = node.next_sibling();
    }
}

}  // namespace tallistro
