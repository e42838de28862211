#include "FileKind.h"

#include <algorithm>
#include <cctype>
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

// Every ending a kind other than text or a page is known by, in any letter case. No ending
// here is the end of another of a different kind, so their order does not matter. The
// archive endings name formats that libarchive reads (all but zip in the child program).
constexpr std::pair<std::string_view, DocumentKind> kEndings[] = {
    {".pdf", DocumentKind::Pdf},
    {".docx", DocumentKind::WordDocument},
    {".odt", DocumentKind::OpenDocumentText},
    {".eml", DocumentKind::MailMessage},
    {".mbox", DocumentKind::Mailbox},
    {".mbx", DocumentKind::Mailbox},
    {".doc", DocumentKind::LegacyWordDocument},
    {".rtf", DocumentKind::RichText},
    {".pptx", DocumentKind::Presentation},
    {".odp", DocumentKind::OpenDocumentPresentation},
    {".epub", DocumentKind::EBook},
    {".xlsx", DocumentKind::Workbook},
    {".xlsm", DocumentKind::Workbook},
    {".ods", DocumentKind::OpenDocumentSpreadsheet},
    {".csv", DocumentKind::DelimitedTable},
    {".tsv", DocumentKind::DelimitedTable},
    {".zip", DocumentKind::Archive},
    {".tar", DocumentKind::Archive},
    {".tgz", DocumentKind::Archive},
    {".tar.gz", DocumentKind::Archive},
    {".tar.xz", DocumentKind::Archive},
    {".tar.bz2", DocumentKind::Archive},
    {".tar.zst", DocumentKind::Archive},
    {".7z", DocumentKind::Archive},
    {".rar", DocumentKind::Archive},
    {".cab", DocumentKind::Archive},
    {".iso", DocumentKind::Archive},
    {".cpio", DocumentKind::Archive},
    {".lzh", DocumentKind::Archive},
    {".lha", DocumentKind::Archive},
    {".xar", DocumentKind::Archive},
    {".png", DocumentKind::Image},
    {".jpg", DocumentKind::Image},
    {".jpeg", DocumentKind::Image},
    {".tif", DocumentKind::Image},
    {".tiff", DocumentKind::Image},
};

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
    for (const auto& [ending, kind] : kEndings) {
        if (EndsWith(end, ending)) {
            return kind;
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
