#pragma once
// Which loader a path gets, decided from the path's text alone (the file is not opened).

#include <string>
#include <string_view>

#include "StateLineRule.h"

namespace tallistro {

// Everything after the last "." of the whole path (folders included); the whole path
// when there is no dot or the only dot is the first character; empty for an empty path.
std::string GetFileExtension(std::string_view path);

// True when "htm" occurs anywhere in the extension, in any letter case.
bool IsHtmlFile(std::string_view extension);

enum class DocumentKind {
    Text,
    Html,
    Pdf,
    WordDocument,      // .docx
    OpenDocumentText,  // .odt
    Archive,           // .zip .tar .tgz .tar.gz .tar.xz .tar.bz2 .tar.zst .7z .rar .cab .iso
                       // .cpio .lzh .lha .xar
    MailMessage,       // .eml
    Mailbox,           // .mbox .mbx
    // .doc
    LegacyWordDocument,
    // .rtf
    RichText,
    // .pptx
    Presentation,
    // .odp
    OpenDocumentPresentation,
    // .epub
    EBook,
    // .xlsx .xlsm
    Workbook,
    // .ods
    OpenDocumentSpreadsheet,
    // .csv .tsv
    DelimitedTable,
    // .png .jpg .jpeg .tif .tiff: a scan, read by OCR
    Image,
};

// The kind of a file or an archive entry by the end of its name, in any letter case. The
// document and archive endings are tested first; otherwise the HTML rule above decides.
DocumentKind KindOfDocument(std::string_view path);

// A document whose text is a table's rows, read with the table rule as well as the text rule
// (TableCells.h): a CSV or TSV file, or a sheet of a spreadsheet ("BOOK.xlsx!/SHEET").
bool IsTableDocument(std::string_view name);

// The rule for one document: `rule`, with the table rule for a table's rows.
inline StateLineRule RuleForDocument(StateLineRule rule, std::string_view name) {
    rule.cells = IsTableDocument(name);
    return rule;
}

// Kinds that take longer than a text file to read (a child process, a parse, unpacking).
inline bool IsSlowKind(DocumentKind kind) {
    return kind != DocumentKind::Text;
}

}  // namespace tallistro
