#include "FileKind.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <utility>

namespace tallistro {

namespace {

std::string Lowered(std::string_view text) {
    std::string lowered(text);
    std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lowered;
}

bool EndsWith(std::string_view text, std::string_view end) {
    return text.size() > end.size() && text.substr(text.size() - end.size()) == end;
}

// Every ending names a format that libarchive reads (all but zip in the child program).
constexpr std::array<std::string_view, 15> kArchiveEndings = {
    ".zip", ".tar", ".tgz", ".tar.gz", ".tar.xz", ".tar.bz2", ".tar.zst", ".7z",
    ".rar", ".cab", ".iso", ".cpio",   ".lzh",    ".lha",     ".xar"};

constexpr std::array<std::string_view, 5> kImageEndings = {".png", ".jpg", ".jpeg", ".tif",
                                                           ".tiff"};

// Word 97-2003, RTF, presentations and e-books.
std::optional<DocumentKind> LegacyOrBookKind(std::string_view end) {
    constexpr std::pair<std::string_view, DocumentKind> kEndings[] = {
        {".doc", DocumentKind::LegacyWordDocument},
        {".rtf", DocumentKind::RichText},
        {".pptx", DocumentKind::Presentation},
        {".odp", DocumentKind::OpenDocumentPresentation},
        {".epub", DocumentKind::EBook}};
    for (const auto& [ending, kind] : kEndings) {
        if (EndsWith(end, ending)) {
            return kind;
        }
    }
    return std::nullopt;
}

}  // namespace

std::string GetFileExtension(std::string_view path) {
    if (path.empty()) {
        return {};
    }
    const std::size_t dot = path.rfind('.');
    if (dot != std::string_view::npos && dot >= 1) {
        return std::string(path.substr(dot + 1));
    }
    return std::string(path);
}

bool IsHtmlFile(std::string_view extension) {
    // ASCII folding is enough: "htm" is ASCII and no other character lower-cases to it.
    return Lowered(extension).find("htm") != std::string::npos;
}

DocumentKind KindOfDocument(std::string_view path) {
    // Only the last few characters matter; folding them alone keeps this cheap for long paths.
    const std::string end =
        Lowered(path.substr(path.size() - std::min<std::size_t>(path.size(), 9)));
    if (EndsWith(end, ".pdf")) {
        return DocumentKind::Pdf;
    }
    if (EndsWith(end, ".docx")) {
        return DocumentKind::WordDocument;
    }
    if (EndsWith(end, ".odt")) {
        return DocumentKind::OpenDocumentText;
    }
    if (EndsWith(end, ".eml")) {
        return DocumentKind::MailMessage;
    }
    if (EndsWith(end, ".mbox") || EndsWith(end, ".mbx")) {
        return DocumentKind::Mailbox;
    }
    if (const std::optional<DocumentKind> kind = LegacyOrBookKind(end)) {
        return *kind;
    }
    if (EndsWith(end, ".xlsx") || EndsWith(end, ".xlsm")) {
        return DocumentKind::Workbook;
    }
    if (EndsWith(end, ".ods")) {
        return DocumentKind::OpenDocumentSpreadsheet;
    }
    if (EndsWith(end, ".csv") || EndsWith(end, ".tsv")) {
        return DocumentKind::DelimitedTable;
    }
    for (std::string_view ending : kArchiveEndings) {
        if (EndsWith(end, ending)) {
            return DocumentKind::Archive;
        }
    }
    for (std::string_view ending : kImageEndings) {
        if (EndsWith(end, ending)) {
            return DocumentKind::Image;
        }
    }
    return IsHtmlFile(GetFileExtension(path)) ? DocumentKind::Html : DocumentKind::Text;
}

bool IsTableDocument(std::string_view name) {
    if (KindOfDocument(name) == DocumentKind::DelimitedTable) {
        return true;
    }
    // A sheet is named after its book; sheet names hold no "/".
    const std::size_t sheet = name.rfind("!/");
    if (sheet == std::string_view::npos) {
        return false;
    }
    const DocumentKind book = KindOfDocument(name.substr(0, sheet));
    return book == DocumentKind::Workbook || book == DocumentKind::OpenDocumentSpreadsheet;
}

}  // namespace tallistro
