#pragma once
// A folder holding one file of every kind the program reads, each with the same letter
// (Ann Quenby, 12 Main Street, Concord NH 03301), and a count of the letter's records by
// file: the window's and the command's tests of reading every kind.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "ArchiveWriter.h"
#include "ScanFixtures.h"
#include "TempDir.h"

namespace tallistro::test {

namespace every_kind {

const std::vector<std::string> kLetter = {"Ann Quenby", "12 Main Street", "Concord NH 03301"};
inline const std::string kLetterText = "Ann Quenby\r\n12 Main Street\r\nConcord NH 03301\r\n";

inline std::string Zip(const std::vector<std::pair<std::string, std::string>>& members) {
    return MakeArchive(members, ArchiveFormat::Zip);
}

inline std::string WordDocument() {
    std::string body;
    for (const std::string& line : kLetter) {
        body += "<w:p><w:r><w:t>" + line + "</w:t></w:r></w:p>";
    }
    return Zip({{"word/document.xml",
                 "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/"
                 "main\"><w:body>" +
                     body + "</w:body></w:document>"}});
}

inline std::string OpenDocumentText() {
    std::string body;
    for (const std::string& line : kLetter) {
        body += "<text:p>" + line + "</text:p>";
    }
    return Zip({{"content.xml",
                 "<office:document-content "
                 "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                 "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body>"
                 "<office:text>" +
                     body + "</office:text></office:body></office:document-content>"}});
}

// The letter as a row of an address list: name, street, city, state, ZIP.
inline const std::vector<std::string> kRow = {"Ann Quenby", "12 Main Street", "Concord", "NH",
                                              "03301"};

inline std::string Workbook() {
    std::string cells;
    for (std::size_t c = 0; c < kRow.size(); ++c) {
        cells += "<c r=\"" + std::string(1, static_cast<char>('A' + c)) +
                 "1\" t=\"inlineStr\"><is><t>" + kRow[c] + "</t></is></c>";
    }
    const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const std::string relationships =
        "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    return Zip(
        {{"xl/workbook.xml", "<workbook xmlns=\"" + main + "\" xmlns:r=\"" + relationships +
                                 "\"><sheets><sheet name=\"List\" sheetId=\"1\" "
                                 "r:id=\"rId1\"/></sheets></workbook>"},
         {"xl/_rels/workbook.xml.rels",
          "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
          "relationships\"><Relationship Id=\"rId1\" Type=\"" +
              relationships + "/worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
         {"xl/worksheets/sheet1.xml", "<worksheet xmlns=\"" + main + "\"><sheetData><row r=\"1\">" +
                                          cells + "</row></sheetData></worksheet>"}});
}

inline std::string OpenDocumentSpreadsheet() {
    std::string cells;
    for (const std::string& cell : kRow) {
        cells += "<table:table-cell><text:p>" + cell + "</text:p></table:table-cell>";
    }
    return Zip({{"content.xml",
                 "<office:document-content "
                 "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                 "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
                 "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body>"
                 "<office:spreadsheet><table:table table:name=\"List\"><table:table-row>" +
                     cells +
                     "</table:table-row></table:table></office:spreadsheet></office:body>"
                     "</office:document-content>"}});
}

inline std::string MailMessage() {
    // Quoted-printable, with a soft line break inside the address.
    return "From: a@example.org\r\nTo: b@example.org\r\nSubject: letter\r\nMIME-Version: 1.0\r\n"
           "Content-Type: text/plain; charset=utf-8\r\n"
           "Content-Transfer-Encoding: quoted-printable\r\n\r\n"
           "Ann Quenby\r\n12 Main Street\r\nConcord NH =\r\n03301\r\n";
}

// A scan of the letter: the letter typeset in a PDF, rendered at 300 dpi as pdftoppm does.
inline std::string ScannedLetter(const TempDir& dir) {
    const std::string pdf = dir.Write("typeset.pdf", TextPdf(kLetter, 28));
    const std::string png = (dir.path() / "scan").string();
    const std::string command =
        "/usr/bin/pdftoppm -r 300 -gray -png -singlefile '" + pdf + "' '" + png + "'";
    return std::system(command.c_str()) == 0 ? png + ".png" : std::string();
}

}  // namespace every_kind

// Writes DIR/every, one file of each kind (an image by OCR only when Tesseract is installed:
// `withScan` says whether it is there), and returns the folder.
inline std::string MakeEveryKindFolder(const TempDir& dir, const std::string& fixtures,
                                       bool& withScan) {
    using namespace every_kind;
    const std::vector<std::pair<std::string, std::string>> made = {
        {"letter.txt", kLetterText},
        {"letter.html", "<html><body><p>Ann Quenby<br>12 Main Street<br>Concord NH 03301</p>"},
        {"letter.pdf", TextPdf(kLetter, 12)},
        {"letter.docx", WordDocument()},
        {"letter.odt", OpenDocumentText()},
        {"letter.xlsx", Workbook()},
        {"letter.ods", OpenDocumentSpreadsheet()},
        {"letter.csv", "Ann Quenby,12 Main Street,Concord,NH,03301\r\n"},
        {"letter.tsv", "Ann Quenby\t12 Main Street\tConcord\tNH\t03301\r\n"},
        {"letter.eml", MailMessage()},
        {"letters.mbox", "From a@example.org Mon Dec 14 05:00:00 2026\r\n" + MailMessage()},
        {"letter.zip", Zip({{"letter.txt", kLetterText}})},
        {"letter.tar.gz", MakeArchive({{"letter.txt", kLetterText}}, ArchiveFormat::TarGz)},
    };
    for (const auto& [name, bytes] : made) {
        dir.Write("every/" + name, bytes);
    }
    // What no code here writes: the fixtures of the older formats, each holding the letter.
    for (const char* name :
         {"letter.doc", "letter.rtf", "slides.pptx", "slides.odp", "book.epub"}) {
        std::filesystem::copy_file(fixtures + "/" + name, dir.path() / "every" / name);
    }
    withScan = ::access("/usr/bin/tesseract", X_OK) == 0;
    if (withScan) {
        const std::string scan = ScannedLetter(dir);
        std::filesystem::copy_file(scan, dir.path() / "every" / "letter.png");
    }

    return (dir.path() / "every").string();
}

// The files of the folder by name, each with 1: what the letter's count by file must be.
inline std::map<std::string, int> OnceEach(const std::string& folder) {
    std::map<std::string, int> once;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        once[entry.path().filename().string()] = 1;
    }
    return once;
}

// The name a record's file has in the folder: an entry's, sheet's or message's file.
inline std::string FileOfRecord(const std::string& file) {
    return std::filesystem::path(file.substr(0, file.find("!/"))).filename().string();
}

}  // namespace tallistro::test
