/*
 * Lists an EPUB's pages in reading order and streams their bytes out of the zip. The container
 * part, then the package file it names, are each read alone and parsed, and the package's manifest
 * and spine give the ordered part names. One walk over the zip then reads only spine parts not yet
 * handed on. Each is passed to `page` once every earlier one has been, pages read early wait in a
 * map, and parts never met go to `missing` after the walk.
 */
#include "EbookPackage.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "BoundedXml.h"
#include "OfficePackage.h"
#include "OfficeText.h"

namespace tallistro {

namespace {

constexpr char kContainerPart[] = "META-INF/container.xml";
constexpr char kPackageMediaType[] = "application/oebps-package+xml";

// Drops any namespace prefix, so "opf:item" and "item" both match "item"; a name without a colon
// is returned whole.
std::string_view LocalName(std::string_view name) {
    const std::size_t colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// The first element below `node`, at any depth, whose local name is `name`.
pugi::xml_node Descendant(const pugi::xml_node& node, std::string_view name) {
    return node.find_node([&](const pugi::xml_node& candidate) {
        return candidate.type() == pugi::node_element && LocalName(candidate.name()) == name;
    });
}

// The part that holds one named file of the zip, read alone.
std::string ReadPart(const ArchiveInput& input, const std::string& label, const std::string& part,
                     ArchiveBudget& budget, const LoadControl& control, const char* what) {
    std::string bytes;
    bool found = false;
    // The filter accepts only a member named `part` and nothing once it is found, so a repeated
    // name is read once.
    ReadArchiveMembers(
        input, label, [&](const std::string& name) { return !found && name == part; }, budget,
        control,
        [&](const std::string&, std::string content) {
            bytes = std::move(content);
            found = true;
        });
    if (!found) {
        throw LoadError(label + ": not an EPUB book (it holds no " + part + ", its " + what + ")");
    }
    return bytes;
}

// Parses a part within kXmlMemoryBudget and applies `read` to its root element; a parse LoadError
// is thrown again as "LABEL: PART: REASON".
template <typename Read>
auto PartXml(const std::string& label, const std::string& part, std::string xml, const Read& read) {
    try {
        pugi::xml_document document = ParseBoundedXml(xml, kXmlMemoryBudget);
        return read(document.document_element());
    } catch (const LoadError& error) {
        throw LoadError(label + ": " + part + ": " + error.what());
    }
}

// The package file the container names: the first rootfile of the package's media type,
// else the first rootfile.
std::string PackagePart(const pugi::xml_node& container) {
    // The fallback is the first rootfile's path; it stays empty when the container lists none,
    // which VisitEbookPages rejects.
    std::string first;
    for (const pugi::xml_node& rootfile : Descendant(container, "rootfiles").children()) {
        if (LocalName(rootfile.name()) != "rootfile") {
            continue;
        }
        std::string path = rootfile.attribute("full-path").as_string();
        if (std::string_view(rootfile.attribute("media-type").as_string()) == kPackageMediaType) {
            return path;
        }
        if (first.empty()) {
            first = path;
        }
    }
    return first;
}

// The spine's parts in reading order, each once.
std::vector<std::string> SpineParts(const pugi::xml_node& package, const std::string& packagePart) {
    // emplace keeps the first href when two manifest items share an id.
    std::unordered_map<std::string, std::string> hrefs;  // manifest id → href
    for (const pugi::xml_node& item : Descendant(package, "manifest").children()) {
        if (LocalName(item.name()) == "item") {
            hrefs.emplace(item.attribute("id").as_string(), item.attribute("href").as_string());
        }
    }
    std::vector<std::string> parts;
    std::unordered_set<std::string> listed;
    for (const pugi::xml_node& reference : Descendant(package, "spine").children()) {
        // Children that are not itemrefs, and idrefs naming no manifest item, are skipped.
        const auto href = hrefs.find(reference.attribute("idref").as_string());
        if (LocalName(reference.name()) != "itemref" || href == hrefs.end()) {
            continue;
        }
        std::string part = EbookPartName(packagePart, href->second);
        // Hrefs that resolve to "" are dropped, and a part listed twice keeps only its first
        // place.
        if (!part.empty() && listed.insert(part).second) {
            parts.push_back(std::move(part));
        }
    }
    return parts;
}

// -1 marks a non-hex character, so a malformed escape is copied as it stands.
int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

}  // namespace

std::string EbookPartName(const std::string& packagePart, const std::string& href) {
    std::string decoded;
    // Any fragment after '#' is cut, so "ch1.xhtml#s2" and "ch1.xhtml" name the same part.
    const std::string_view path = std::string_view(href).substr(0, href.find('#'));
    for (std::size_t i = 0; i < path.size(); ++i) {
        // Example: "ch%201.xhtml" becomes "ch 1.xhtml"; a '%' without two hex digits after it
        // stays literal.
        if (path[i] == '%' && i + 2 < path.size() && HexValue(path[i + 1]) >= 0 &&
            HexValue(path[i + 2]) >= 0) {
            decoded.push_back(
                static_cast<char>(HexValue(path[i + 1]) * 16 + HexValue(path[i + 2])));
            i += 2;
        } else {
            decoded.push_back(path[i]);
        }
    }
    return ResolvePartName(packagePart, decoded);
}

void VisitEbookPages(const ArchiveInput& input, const std::string& label, ArchiveBudget& budget,
                     const LoadControl& control,
                     const std::function<void(const std::string& part, std::string bytes)>& page,
                     const std::function<void(const std::string& message)>& missing) {
    const std::string packagePart =
        PartXml(label, kContainerPart,
                ReadPart(input, label, kContainerPart, budget, control, "container"), PackagePart);
    if (packagePart.empty()) {
        throw LoadError(label + ": not an EPUB book (its container names no package file)");
    }
    const std::vector<std::string> spine = PartXml(
        label, packagePart, ReadPart(input, label, packagePart, budget, control, "package file"),
        [&](const pugi::xml_node& package) { return SpineParts(package, packagePart); });
    std::unordered_map<std::string, std::size_t> places;  // a part's place in the spine
    for (std::size_t place = 0; place < spine.size(); ++place) {
        places.emplace(spine[place], place);
    }
    std::unordered_map<std::string, std::string> waiting;  // pages read before their turn
    std::size_t next = 0;                                  // the spine's next page to hand on
    ReadArchiveMembers(
        input, label,
        [&](const std::string& name) {
            const auto place = places.find(name);
            // A member is read only when it is a spine page not yet handed on and not already
            // waiting, so earlier pages and repeats are skipped.
            return place != places.end() && place->second >= next && waiting.count(name) == 0;
        },
        budget, control,
        [&](const std::string& name, std::string bytes) {
            waiting[name] = std::move(bytes);
            // Hands on the page just read and any waiting ones after it while the next spine page
            // is at hand. Example: spine a,b,c stored as c,a,b: c waits, a goes, then b goes and c
            // follows it.
            for (auto found = waiting.find(spine[next]); found != waiting.end();
                 found = next < spine.size() ? waiting.find(spine[next]) : waiting.end()) {
                std::string content = std::move(found->second);
                waiting.erase(found);
                ++next;
                page(spine[next - 1], std::move(content));
            }
        });
    // A page still waiting here had an earlier page missing; each is handed on in order, and each
    // absent page reported.
    for (; next < spine.size(); ++next) {
        if (const auto found = waiting.find(spine[next]); found != waiting.end()) {
            page(spine[next], std::move(found->second));
        } else {
            missing(label + "!/" + spine[next] + ": not in the book, which names it a page");
        }
    }
}

}  // namespace tallistro
