/*
 * Finds a spreadsheet zip's sheets and hands each one's text to a visitor, reading parts in as few
 * walks of the archive as it can. For a workbook, a first walk fetches the package relationships,
 * the usual workbook part, its relationships and the usual shared strings; a second walk is made
 * only when MainPart names a workbook elsewhere. The workbook's sheet list is joined to its
 * relationships to name each sheet's part, and a last walk fetches those parts with the shared
 * strings. Each sheet is then parsed, charged to the budget and dropped from the parts map in
 * turn, while an OpenDocument file needs only content.xml.
 */
#include "SpreadsheetPackage.h"

#include <string_view>
#include <vector>

#include "OfficePackage.h"

namespace tallistro {

namespace {

constexpr char kDefaultWorkbookPart[] = "xl/workbook.xml";
constexpr char kDefaultSharedStringsPart[] = "xl/sharedStrings.xml";

bool EndsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// The workbook's sheets, each with the name of the part that holds it ("" when its
// relationship is missing or points outside the package).
struct SheetPart {
    std::string name;
    std::string part;
};
std::vector<SheetPart> SheetParts(const std::vector<WorkbookSheet>& sheets,
                                  const std::vector<PackageRelationship>& relationships,
                                  const std::string& workbookPart) {
    std::vector<SheetPart> parts;
    for (const WorkbookSheet& sheet : sheets) {
        SheetPart part{sheet.name, {}};
        // The loop does not stop at a match, so when two internal relationships share a sheet's id
        // the later one names the part; when none matches, the part stays empty.
        for (const PackageRelationship& relationship : relationships) {
            if (relationship.id == sheet.relationshipId && !relationship.external) {
                part.part = ResolvePartName(workbookPart, relationship.target);
            }
        }
        parts.push_back(std::move(part));
    }
    return parts;
}

std::string SharedStringsPart(const std::vector<PackageRelationship>& relationships,
                              const std::string& workbookPart) {
    for (const PackageRelationship& relationship : relationships) {
        // The type is a URI and only its ending is compared, so whatever precedes /sharedStrings
        // matches.
        if (!relationship.external && EndsWith(relationship.type, "/sharedStrings")) {
            return ResolvePartName(workbookPart, relationship.target);
        }
    }
    // When no relationship names shared strings the usual name is tried; if the zip lacks that
    // part, the strings stay empty and every shared-string cell shows nothing.
    return kDefaultSharedStringsPart;
}

// One sheet's rows from its part, which is let go once read.
SheetText ReadSheet(const std::string& label, const SheetPart& sheet, PackageParts& parts,
                    const std::vector<std::string>& strings, std::uint64_t byteLimit,
                    ArchiveBudget& budget) {
    SheetText read{sheet.name, {}, {}};
    const std::string name = label + "!/" + sheet.name;
    const auto found = parts.find(sheet.part);
    // A sheet without its part is reported as failed rather than thrown, so the sheets after it
    // are still read.
    if (found == parts.end()) {
        read.failure = name + ": the workbook holds no part for it";
        return read;
    }
    try {
        read.rows = WorksheetRows(std::move(found->second), strings, byteLimit);
        budget.ChargeBytes(read.rows.size());
    } catch (const ArchiveOverLimit&) {
        throw;
    } catch (const LoadError& error) {
        read.failure = name + ": " + sheet.part + ": " + error.what();
    }
    // The part is removed whether or not the sheet read, so each sheet's XML is let go before the
    // next one is parsed.
    parts.erase(found);
    return read;
}

}  // namespace

void WorkbookPackageSheets(const ArchiveInput& input, const std::string& label,
                           ArchiveBudget& budget, const LoadControl& control,
                           const SheetVisitor& visit) {
    // The usual package in one walk; another only when the workbook lives elsewhere.
    PackageParts parts;
    ReadParts(input, label,
              {"_rels/.rels", kDefaultWorkbookPart, RelationshipsPartOf(kDefaultWorkbookPart),
               kDefaultSharedStringsPart},
              budget, control, parts);
    const std::string workbookPart = MainPart(label, parts, kDefaultWorkbookPart);
    // An empty name from MainPart is not read again; it falls through to the error below, which
    // then names the usual part.
    if (parts.count(workbookPart) == 0 && !workbookPart.empty()) {
        ReadParts(input, label, {workbookPart, RelationshipsPartOf(workbookPart)}, budget, control,
                  parts);
    }
    const auto workbook = parts.find(workbookPart);
    if (workbook == parts.end()) {
        throw LoadError(label + ": not a workbook (it holds no " +
                        (workbookPart.empty() ? std::string(kDefaultWorkbookPart) : workbookPart) +
                        ")");
    }
    const std::vector<PackageRelationship> relationships =
        Relationships(label, parts, RelationshipsPartOf(workbookPart));
    const std::vector<SheetPart> sheets =
        SheetParts(PartText(label, workbookPart, std::move(workbook->second),
                            [](std::string xml) { return WorkbookSheets(std::move(xml)); }),
                   relationships, workbookPart);
    const std::string stringsPart = SharedStringsPart(relationships, workbookPart);
    // The shared strings and every sheet part come in one more walk, so a workbook with many
    // sheets still costs a fixed number of walks.
    std::vector<std::string> wanted{stringsPart};
    for (const SheetPart& sheet : sheets) {
        wanted.push_back(sheet.part);
    }
    ReadParts(input, label, wanted, budget, control, parts);
    std::vector<std::string> strings;
    if (const auto found = parts.find(stringsPart); found != parts.end()) {
        strings = PartText(label, stringsPart, std::move(found->second),
                           [](std::string xml) { return WorkbookSharedStrings(std::move(xml)); });
    }
    for (const SheetPart& sheet : sheets) {
        visit(ReadSheet(label, sheet, parts, strings, control.archive.entryBytes, budget));
    }
}

void OpenDocumentSpreadsheetSheets(const ArchiveInput& input, const std::string& label,
                                   ArchiveBudget& budget, const LoadControl& control,
                                   const SheetVisitor& visit) {
    PackageParts parts;
    ReadParts(input, label, {"content.xml"}, budget, control, parts);
    const auto content = parts.find("content.xml");
    if (content == parts.end()) {
        throw LoadError(label + ": not an OpenDocument spreadsheet (it holds no content.xml)");
    }
    OpenDocumentSheets(std::move(content->second), label, control.archive.entryBytes,
                       [&](SheetText sheet) {
                           // A sheet that failed has empty rows, so only the text actually
                           // produced is charged.
                           budget.ChargeBytes(sheet.rows.size());
                           visit(std::move(sheet));
                       });
}

}  // namespace tallistro
