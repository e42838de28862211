/*
 * Reads the parts of zip-based office packages (OOXML word processing and presentations,
 * OpenDocument text and presentations) and joins their text. Each reader walks the archive with
 * ReadParts for a named set of parts, finds the main part from the root relationships or a
 * default, and converts it with PartText. It then resolves the parts the main part lists (headers
 * and footers, slides) through its relationships and ResolvePartName, reads them in one more walk,
 * and appends their text in listed order. A target that climbs above the package root resolves to
 * an empty name and is treated as absent.
 */
#include "OfficePackage.h"

#include <algorithm>
#include <array>
#include <map>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "OfficeText.h"

namespace tallistro {

namespace {

constexpr char kDefaultWordPart[] = "word/document.xml";
constexpr char kPackageRelationships[] = "_rels/.rels";
constexpr char kDefaultPresentationPart[] = "ppt/presentation.xml";

// The office document relationship, as transitional and strict packages write its type.
constexpr std::array<std::string_view, 2> kOfficeDocumentTypes = {
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument",
    "http://purl.oclc.org/ooxml/officeDocument/relationships/officeDocument"};

// The part names of the relationships `ids` names (headers and footers, slides), in that
// order, each once.
std::vector<std::string> PartsOfIds(const std::vector<std::string>& ids,
                                    const std::vector<PackageRelationship>& relationships,
                                    const std::string& mainPart) {
    // Looked up, not searched: a hostile presentation may list a hundred thousand slides.
    std::unordered_map<std::string, std::vector<const PackageRelationship*>> byId;
    // Only internal relationships can name parts; one id may appear on several relationships, and
    // each of them is kept.
    for (const PackageRelationship& relationship : relationships) {
        if (!relationship.external) {
            byId[relationship.id].push_back(&relationship);
        }
    }
    std::vector<std::string> names;
    std::unordered_set<std::string> named;
    // Output follows the order of `ids`; unknown ids, empty names (targets above the root) and
    // names already produced are dropped, so a slide listed twice is read once.
    for (const std::string& id : ids) {
        const auto found = byId.find(id);
        if (found == byId.end()) {
            continue;
        }
        for (const PackageRelationship* relationship : found->second) {
            std::string name = ResolvePartName(mainPart, relationship->target);
            if (!name.empty() && named.insert(name).second) {
                names.push_back(std::move(name));
            }
        }
    }
    return names;
}

// An OpenDocument's body from content.xml, then, when `withStyles`, the headers and footers
// of its master pages; `what` names the kind in the error of a file without content.xml.
std::string OpenDocumentPackage(const ArchiveInput& input, const std::string& label,
                                ArchiveBudget& budget, const LoadControl& control,
                                const std::string& what, bool withStyles) {
    PackageParts parts;
    ReadParts(input, label,
              withStyles ? std::vector<std::string>{"content.xml", "styles.xml"}
                         : std::vector<std::string>{"content.xml"},
              budget, control, parts);
    // styles.xml is optional; content.xml alone decides whether this is an OpenDocument.
    const auto content = parts.find("content.xml");
    if (content == parts.end()) {
        throw LoadError(label + ": not a OpenDocument " + what + " (it holds no content.xml)");
    }
    std::string text = PartText(label, {}, std::move(content->second), [](std::string xml) {
        return OpenDocumentXmlToText(std::move(xml));
    });
    // Header and footer text goes after the whole body.
    if (const auto styles = parts.find("styles.xml"); styles != parts.end()) {
        text += PartText(label, "styles.xml", std::move(styles->second), [](std::string xml) {
            return OpenDocumentStylesXmlToText(std::move(xml));
        });
    }
    return text;
}

}  // namespace

void ReadParts(const ArchiveInput& input, const std::string& label,
               const std::vector<std::string>& names, ArchiveBudget& budget,
               const LoadControl& control, PackageParts& parts) {
    // A set: a presentation may name as many slides as the zip holds entries.
    const std::unordered_set<std::string> wanted(names.begin(), names.end());
    // The filter takes only wanted names not yet stored, so a later call keeps the parts an
    // earlier one read and never reads a stored name again.
    ReadArchiveMembers(
        input, label,
        [&](const std::string& name) { return wanted.count(name) != 0 && parts.count(name) == 0; },
        budget, control,
        [&](const std::string& name, std::string bytes) { parts[name] = std::move(bytes); });
}

std::string RelationshipsPartOf(const std::string& part) {
    // E.g. word/document.xml gives word/_rels/document.xml.rels, and content.xml, with no folder,
    // gives _rels/content.xml.rels.
    const std::size_t slash = part.rfind('/');
    const std::size_t name = slash == std::string::npos ? 0 : slash + 1;
    return part.substr(0, name) + "_rels/" + part.substr(name) + ".rels";
}

std::vector<PackageRelationship> Relationships(const std::string& label, const PackageParts& parts,
                                               const std::string& relsPart) {
    const auto found = parts.find(relsPart);
    // A package without this relationships part simply has no relationships; it is not an error.
    if (found == parts.end()) {
        return {};
    }
    return PartText(label, relsPart, found->second,
                    [](std::string xml) { return PackageRelationships(std::move(xml)); });
}

std::string MainPart(const std::string& label, const PackageParts& parts, const char* fallback) {
    for (const PackageRelationship& relationship :
         Relationships(label, parts, kPackageRelationships)) {
        // The first internal relationship of either type wins, its target resolved from the
        // package root.
        if (!relationship.external &&
            std::find(kOfficeDocumentTypes.begin(), kOfficeDocumentTypes.end(),
                      relationship.type) != kOfficeDocumentTypes.end()) {
            return ResolvePartName(kPackageRelationships, relationship.target);
        }
    }
    // Also returned when the root relationships part is missing or names no office document.
    return fallback;
}

std::string ResolvePartName(const std::string& sourcePart, const std::string& target) {
    // A relative target starts from the source part's folder; "_rels/.rels" speaks for the
    // package's root.
    std::string path = target;
    // A leading slash means the target is already given from the root.
    if (!path.empty() && path.front() == '/') {
        path.erase(0, 1);
    } else if (const std::size_t slash = sourcePart.rfind('/');
               sourcePart != kPackageRelationships && slash != std::string::npos) {
        path = sourcePart.substr(0, slash + 1) + path;
    }
    std::vector<std::string_view> segments;
    const std::string_view whole = path;
    // The <= lets the last segment, after the final slash, be seen; e.g. ppt/slides/../media/a.png
    // gives ppt/media/a.png, while ../x from the root returns empty.
    for (std::size_t at = 0; at <= whole.size();) {
        const std::size_t end = std::min(whole.find('/', at), whole.size());
        const std::string_view segment = whole.substr(at, end - at);
        if (segment == "..") {
            if (segments.empty()) {
                return {};
            }
            segments.pop_back();
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(segment);
        }
        at = end + 1;
    }
    std::string name;
    for (const std::string_view segment : segments) {
        // Joined with single slashes and no leading one, the form part names are compared in.
        name.append(name.empty() ? "" : "/").append(segment);
    }
    return name;
}

std::string WordPackageText(const ArchiveInput& input, const std::string& label,
                            ArchiveBudget& budget, const LoadControl& control) {
    // The usual package in one walk; another only when the main part lives elsewhere.
    PackageParts parts;
    ReadParts(input, label,
              {kPackageRelationships, kDefaultWordPart, RelationshipsPartOf(kDefaultWordPart)},
              budget, control, parts);
    const std::string mainPart = MainPart(label, parts, kDefaultWordPart);
    // A second walk only when the main part was not among those already read; an empty name
    // (target above the root) skips it and fails just below.
    if (parts.count(mainPart) == 0 && !mainPart.empty()) {
        ReadParts(input, label, {mainPart, RelationshipsPartOf(mainPart)}, budget, control, parts);
    }
    const auto main = parts.find(mainPart);
    if (main == parts.end()) {
        // An empty main part name is reported under the default part's name.
        throw LoadError(label + ": not a Word text document (it holds no " +
                        (mainPart.empty() ? std::string(kDefaultWordPart) : mainPart) + ")");
    }
    // PartText converts the main part; the ids of its headers and footers come back with its text.
    WordPartText body = PartText(label, {}, std::move(main->second),
                                 [](std::string xml) { return WordPartXmlToText(std::move(xml)); });
    const std::vector<std::string> names =
        PartsOfIds(body.headersAndFooters,
                   Relationships(label, parts, RelationshipsPartOf(mainPart)), mainPart);
    // No header or footer relationships resolve, so the archive is not walked again.
    if (names.empty()) {
        return std::move(body.text);
    }
    PackageParts headers;
    ReadParts(input, label, names, budget, control, headers);
    // Appended in the order the body referenced them; a listed part missing from the zip adds
    // nothing.
    for (const std::string& name : names) {
        if (const auto part = headers.find(name); part != headers.end()) {
            body.text += PartText(label, name, std::move(part->second),
                                  [](std::string xml) { return WordXmlToText(std::move(xml)); });
        }
    }
    return std::move(body.text);
}

std::string OpenDocumentPackageText(const ArchiveInput& input, const std::string& label,
                                    ArchiveBudget& budget, const LoadControl& control) {
    return OpenDocumentPackage(input, label, budget, control, "text document", true);
}

std::string OpenDocumentPresentationPackageText(const ArchiveInput& input, const std::string& label,
                                                ArchiveBudget& budget, const LoadControl& control) {
    // A presentation's master pages hold layouts and placeholders, no text of its own.
    return OpenDocumentPackage(input, label, budget, control, "presentation", false);
}

std::string PresentationPackageText(const ArchiveInput& input, const std::string& label,
                                    ArchiveBudget& budget, const LoadControl& control) {
    PackageParts parts;
    ReadParts(input, label,
              {kPackageRelationships, kDefaultPresentationPart,
               RelationshipsPartOf(kDefaultPresentationPart)},
              budget, control, parts);
    const std::string mainPart = MainPart(label, parts, kDefaultPresentationPart);
    // As for Word: a second walk only when the root relationships point away from the default
    // part.
    if (parts.count(mainPart) == 0 && !mainPart.empty()) {
        ReadParts(input, label, {mainPart, RelationshipsPartOf(mainPart)}, budget, control, parts);
    }
    const auto main = parts.find(mainPart);
    if (main == parts.end()) {
        throw LoadError(label + ": not a PowerPoint presentation (it holds no " +
                        (mainPart.empty() ? std::string(kDefaultPresentationPart) : mainPart) +
                        ")");
    }
    const std::vector<std::string> ids =
        PartText(label, {}, std::move(main->second),
                 [](std::string xml) { return PresentationSlideIds(std::move(xml)); });
    const std::vector<std::string> names =
        PartsOfIds(ids, Relationships(label, parts, RelationshipsPartOf(mainPart)), mainPart);
    PackageParts slides;
    // All slides in one walk, then joined in presentation order rather than zip order.
    ReadParts(input, label, names, budget, control, slides);
    std::string text;
    for (const std::string& name : names) {
        // A slide the relationships name but the zip lacks is skipped.
        if (const auto slide = slides.find(name); slide != slides.end()) {
            text += PartText(label, name, std::move(slide->second),
                             [](std::string xml) { return SlideXmlToText(std::move(xml)); });
        }
    }
    return text;
}

}  // namespace tallistro
