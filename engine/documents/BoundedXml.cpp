/*
 * Parses XML with pugixml only after a rough estimate of the memory needed fits the caller's
 * budget; a document too large is refused before parsing starts. XmlLocalName strips a namespace
 * prefix from an element or attribute name.
 */
#include "BoundedXml.h"

#include <algorithm>

#include "FileBytes.h"

namespace tallistro {

namespace {

constexpr std::uint64_t kBytesPerElement = 64;  // pugixml's node on a 64-bit machine

}  // namespace

pugi::xml_document ParseBoundedXml(std::string& xml, std::uint64_t memoryBudget) {
    // Every element starts with '<' (so do comments and the like, counted too: a bound).
    const auto elements = static_cast<std::uint64_t>(std::count(xml.begin(), xml.end(), '<'));
    // Each '<' is costed at 64 bytes, plus the text itself. For example, 1,000,000 '<' in 10 MB of
    // text is about 74 MB, so a 64 MB budget refuses it. The budget in the message is given in
    // whole MiB, rounded down.
    if (elements * kBytesPerElement + xml.size() > memoryBudget) {
        throw LoadError("the document's XML holds " + std::to_string(elements) +
                        " elements, more than can be read within " +
                        std::to_string(memoryBudget >> 20) + " MB");
    }
    pugi::xml_document document;
    const unsigned options =
        pugi::parse_escapes | pugi::parse_ws_pcdata | pugi::parse_cdata | pugi::parse_eol;
    // The parse happens inside xml's own buffer, which it changes. The returned document refers
    // into that buffer, so xml must outlive it.
    const pugi::xml_parse_result result =
        document.load_buffer_inplace(xml.data(), xml.size(), options, pugi::encoding_utf8);
    if (!result) {
        throw LoadError(std::string("the document's XML is damaged (") + result.description() +
                        " at byte " + std::to_string(result.offset) + ")");
    }
    return document;
}

std::string_view XmlLocalName(std::string_view name) {
    // The last colon is used: "w:p" gives "p", and a name with no colon comes back unchanged.
    const std::size_t colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

}  // namespace tallistro
