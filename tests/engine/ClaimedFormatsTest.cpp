// The formats the reader claims, read as a user's files hold them: every archive format
// libarchive reads, binary files said rather than read, and each fault found in real files
// as a row of its own with the smallest file that shows it.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ArchiveWriter.h"
#include "DocumentReader.h"
#include "FileRows.h"
#include "OfficePackage.h"
#include "TempDir.h"

namespace tallistro {
namespace {

using namespace std::string_literals;

// What reading a file gave: each document's name and text, the notes, or the error.
struct Reading {
    // One entry per Text call; archive entries come as the archive's path, "!/", and the entry's
    // path.
    std::vector<std::string> names;
    std::string text;  // every document's text, one after the other
    std::vector<std::string> notes;
    // Parallel to notes: the same index holds the same note.
    std::vector<bool> lost;  // each note's contentLost
    // Stays empty unless a LoadError was thrown.
    std::string error;
};

// Records each call into a Reading the caller owns. It holds a reference, so the Reading must
// outlive the sink.
class ReadingSink final : public DocumentSink {
public:
    explicit ReadingSink(Reading& reading) : m_reading(reading) {}
    // Texts are appended with no separator, so the expected `text` of a multi-document read is the
    // documents' texts run together.
    void Text(const std::string& name, std::string text) override {
        m_reading.names.push_back(name);
        m_reading.text += text;
    }
    void Note(LoadNote note) override {
        m_reading.notes.push_back(note.message);
        m_reading.lost.push_back(note.contentLost);
    }

private:
    Reading& m_reading;
};

// Reads in-memory bytes whose name picks the reader. A LoadError becomes `error`, and whatever the
// sink got before the throw is kept. Any other exception passes on to the test.
Reading ReadBytes(const std::string& name, std::string bytes) {
    Reading reading;
    ReadingSink sink(reading);
    try {
        ReadDocumentBytes(name, std::move(bytes), sink, {});
    } catch (const LoadError& error) {
        reading.error = error.what();
    }
    return reading;
}

// The same as ReadBytes, for a file on disk.
Reading ReadFile(const std::string& path) {
    Reading reading;
    ReadingSink sink(reading);
    try {
        ReadDocument(path, sink, {});
    } catch (const LoadError& error) {
        reading.error = error.what();
    }
    return reading;
}

// kAddressText is what the reader gives back for kAddress: every "\n" comes out as "\r\n".
const std::string kAddress = "Ann Quenby\nConcord NH 03301\n";
const std::string kAddressText = "Ann Quenby\r\nConcord NH 03301\r\n";

// Each archive holds one entry in a folder. It must come back as a single document named path +
// "!/a/list.txt", with the text converted and no notes.
TEST(ArchiveFormatsTest, EveryFormatLibarchiveWritesIsReadEntryByEntry) {
    const std::pair<const char*, test::ArchiveFormat> formats[] = {
        {"list.cpio", test::ArchiveFormat::Cpio},
        {"list.iso", test::ArchiveFormat::Iso9660},
        {"list.xar", test::ArchiveFormat::Xar},
    };
    test::TempDir dir;
    for (const auto& [name, format] : formats) {
        SCOPED_TRACE(name);
        const std::string path =
            dir.Write(name, test::MakeArchive({{"a/list.txt", kAddress}}, format));
        const Reading reading = ReadFile(path);
        EXPECT_EQ(reading.error, "");
        EXPECT_EQ(reading.names, std::vector<std::string>{path + "!/a/list.txt"});
        EXPECT_EQ(reading.text, kAddressText);
        EXPECT_TRUE(reading.notes.empty());
    }
}

// A NUL in the first 64 KB beside another control byte marks a binary file, unless the bytes
// are UTF-16, which the decoder reads as text: with a mark, or without one, told by its NUL
// high bytes. A text padded with NULs alone (a sparse file's hole) stays text.
TEST(BinaryFilesTest, ABinaryFileIsNotedAndNotReadAndUtf16IsNeverBinary) {
    // Widens each ASCII byte to two, with a zero high byte placed first for big-endian. "A"
    // becomes "\0A" for BE and "A\0" for LE, and that position of the NULs is what tells the
    // unmarked cases apart.
    const auto utf16 = [](const std::string& ascii, bool bigEndian) {
        std::string out;
        for (const char c : ascii) {
            out += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
        }
        return out;
    };
    const std::string ascii = "Ann Quenby\r\nConcord NH 03301\r\n";
    struct Case {
        const char* name;
        std::string bytes;
        bool binary;
    };
    // The s suffix and the explicit length keep the embedded NULs, which a plain char pointer
    // would cut at the first one.
    const std::vector<Case> cases = {
        {"a NUL and a control byte among text", "Ann\0Quenby\x02\nConcord NH 03301\n"s, true},
        {"a text padded with NULs", kAddress + std::string(4096, '\0') + "x\n", false},
        {"an image's header", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR Concord NH 03301", 29),
         true},
        {"a UTF-8 mark, a NUL and a control byte",
         "\xEF\xBB\xBF"
         "a\0\x01 Concord NH 03301\n"s,
         true},
        {"a NUL and a control byte past the first 64 KB",
         std::string(64 * 1024, '\n') + "\0\x01"s + kAddress, false},
        {"UTF-16 LE with its mark", "\xFF\xFE" + utf16(ascii, false), false},
        {"UTF-16 BE with its mark", "\xFE\xFF" + utf16(ascii, true), false},
        {"UTF-16 LE without a mark", utf16(ascii, false), false},
        {"UTF-16 BE without a mark", utf16(ascii, true), false},
        {"plain text", kAddress, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case has the same name, so only the bytes decide whether a file is binary.
        const Reading reading = ReadBytes("logo.dat", c.bytes);
        EXPECT_EQ(reading.error, "");
        if (c.binary) {
            EXPECT_TRUE(reading.names.empty());
            EXPECT_EQ(reading.notes, std::vector<std::string>{"logo.dat: binary file, not read"});
            EXPECT_EQ(reading.lost, std::vector<bool>{false});  // nothing a user wants is lost
        } else {
            EXPECT_EQ(reading.names, std::vector<std::string>{"logo.dat"});
            // For a text case, only the address line's presence is checked, whatever encoding it
            // arrived in.
            EXPECT_NE(reading.text.find("Concord NH 03301\r\n"), std::string::npos);
            EXPECT_TRUE(reading.notes.empty());
        }
    }
}

TEST(BinaryFilesTest, ABinaryEntryIsNotedByItsNameAndTheArchiveGoesOn) {
    test::TempDir dir;
    const std::string path = dir.Write(
        "site.zip",
        test::MakeArchive({{"img/logo.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR AS IS", 22)},
                           {"list.txt", kAddress}}));
    // {1, 0} takes the state line and one line above it into each block.
    const FileOutcome outcome = ExtractFileRows(path, {1, 0});
    EXPECT_EQ(outcome.error, "");
    ASSERT_EQ(outcome.notes.size(), 1u);
    EXPECT_EQ(outcome.notes[0].message, path + "!/img/logo.png: binary file, not read");
    EXPECT_FALSE(outcome.notes[0].contentLost);
    std::vector<std::string> rows;
    for (std::size_t i = 0; i < outcome.rows.size(); ++i) {
        rows.emplace_back(outcome.rows.Row(i));
    }
    // The text entry still yields its block, closed by an empty row, after the binary entry was
    // noted.
    EXPECT_EQ(rows, (std::vector<std::string>{"Ann Quenby", "Concord NH 03301", ""}));
}

// The smallest PDF whose one page draws `contents` (an object's text), with a correct
// cross-reference table; `encryption`, when given, is object 6 and the trailer's /Encrypt.
std::string OnePagePdf(const std::string& contents, const std::string& encryption = {}) {
    // Objects are numbered from 1 in vector order, and the page refers to 4 (contents) and 5
    // (font). An encryption dictionary is pushed as the sixth, which is what the trailer's
    // "/Encrypt 6 0 R" relies on.
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
        "/Resources << /Font << /F1 5 0 R >> >> >>",
        contents,
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    };
    if (!encryption.empty()) {
        objects.push_back(encryption);
    }
    std::string pdf = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        // Each object's byte offset is taken before the object is written; the cross-reference
        // table lists these offsets.
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t xref = pdf.size();
    // The table has one entry more than there are objects: entry 0 is the head of the free list.
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const std::size_t offset : offsets) {
        const std::string digits = std::to_string(offset);
        // Each entry is a 10-digit zero-padded offset, generation 00000, "n" and " \n". The first
        // object sits right after "%PDF-1.4\n", so its entry is "0000000009 00000 n \n".
        pdf += std::string(10 - digits.size(), '0') + digits + " 00000 n \n";
    }
    // /Size counts the same entries as the table. The file /ID is written only with encryption.
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R" +
           (encryption.empty() ? std::string()
                               : " /Encrypt 6 0 R /ID [<00112233445566778899AABBCCDDEEFF> "
                                 "<00112233445566778899AABBCCDDEEFF>]") +
           " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

// /Length is the data's byte count. The dictionary text is spliced in right after it, so it must
// start with a blank, as " /Filter /FlateDecode" does.
std::string Stream(const std::string& dictionary, const std::string& data) {
    return "<< /Length " + std::to_string(data.size()) + dictionary + " >>\nstream\n" + data +
           "\nendstream";
}

constexpr char kWordNamespaceDeclaration[] =
    R"(xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" )"
    R"(xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006")";

std::string WordParagraph(const std::string& text) {
    return "<w:p><w:r><w:t>" + text + "</w:t></w:r></w:p>";
}

std::string WordDocumentXml(const std::string& body, const std::string& declaration) {
    return "<w:document " + declaration + "><w:body>" + body + "</w:body></w:document>";
}

// Every pair becomes one Relationship, and all of them share the one type.
std::string Relationships(const std::vector<std::pair<std::string, std::string>>& idsAndTargets,
                          const std::string& type) {
    std::string xml =
        R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
    for (const auto& [id, target] : idsAndTargets) {
        xml += "<Relationship Id=\"" + id + "\" Type=\"" + type + "\" Target=\"" + target + "\"/>";
    }
    return xml + "</Relationships>";
}

const std::string kOfficeDocumentType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
const std::string kHeaderType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/header";

// A DOCX whose main part is `mainPart` as _rels/.rels names it (from the package's root when
// it starts with "/"), with `parts` beside it.
std::string Docx(const std::string& mainPart, const std::string& document,
                 std::vector<std::pair<std::string, std::string>> parts = {}) {
    // The main part is stored without a leading "/" while _rels/.rels keeps the target as given,
    // so "/word/document2.xml" is stored as "word/document2.xml". mainPart must not be empty,
    // since its first character is read.
    parts.insert(parts.begin(),
                 {{"_rels/.rels", Relationships({{"rId1", mainPart}}, kOfficeDocumentType)},
                  {mainPart.substr(mainPart.front() == '/' ? 1 : 0), document}});
    return test::MakeArchive(parts);
}

const std::string kOdtNamespaces =
    R"(xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
    R"(xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" )"
    R"(xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" )"
    R"(xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" )"
    R"(xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0")";

// Puts the mimetype entry first and the body inside office:text; styles.xml is added only when
// master styles are given.
std::string Odt(const std::string& body, const std::string& masterStyles = {}) {
    std::vector<std::pair<std::string, std::string>> parts = {
        {"mimetype", "application/vnd.oasis.opendocument.text"},
        {"content.xml", "<office:document-content " + kOdtNamespaces +
                            "><office:body><office:text>" + body +
                            "</office:text></office:body></office:document-content>"}};
    if (!masterStyles.empty()) {
        parts.emplace_back("styles.xml", "<office:document-styles " + kOdtNamespaces +
                                             "><office:master-styles>" + masterStyles +
                                             "</office:master-styles></office:document-styles>");
    }
    return test::MakeArchive(parts);
}

struct FaultCase {
    const char* fault;
    std::string name;  // picks the reader, as a file's name does
    std::string bytes;
    std::string text;  // every document's text, one after the other
    std::vector<std::string> notes;
    std::string error;
};

// Compares the text, the notes and the error; document names and the lost flags are not checked
// here.
void ExpectReadAsCase(const FaultCase& c) {
    SCOPED_TRACE(c.fault);
    const Reading reading = ReadBytes(c.name, c.bytes);
    EXPECT_EQ(reading.text, c.text);
    EXPECT_EQ(reading.notes, c.notes);
    EXPECT_EQ(reading.error, c.error);
}

// A page's text is followed by an empty line. A stream that will not inflate fails the whole read
// with the inflater's message, so the file is not taken for a page with no text. A locked PDF
// fails in the same way.
TEST(ClaimedFormatFaultsTest, EachFaultFoundInRealFilesIsMended) {
    const std::string page = Stream("", "BT /F1 12 Tf 72 720 Td (Concord NH 03301) Tj ET");
    const std::vector<FaultCase> cases = {
        {"a 7z entry whose mode holds permission bits only is a file",
         "list.7z",
         test::WithTypelessSevenZipEntry(
             test::MakeArchive({{"a/list.txt", kAddress}}, test::ArchiveFormat::SevenZip)),
         kAddressText,
         {},
         ""},
        {"a PDF with text gives it",
         "page.pdf",
         OnePagePdf(page),
         "Concord NH 03301\r\n\r\n",
         {},
         ""},
        {"a PDF whose page does not inflate is damaged, not scanned",
         "page.pdf",
         OnePagePdf(Stream(" /Filter /FlateDecode", std::string(40, '\x07'))),
         "",
         {},
         "page.pdf: tallistro-pdf cannot read it: the PDF is damaged (Unknown compression method "
         "in flate stream)"},
        // The standard handler's check values of some password: not the empty one.
        {"a PDF locked with a password says so",
         "page.pdf",
         OnePagePdf(page, "<< /Filter /Standard /V 1 /R 2 /O <" + std::string(64, '1') + "> /U <" +
                              std::string(64, '2') + "> /P -4 >>"),
         "",
         {},
         "page.pdf: tallistro-pdf cannot read it: the PDF is locked with a password"},
    };
    for (const FaultCase& c : cases) {
        ExpectReadAsCase(c);
    }
}

TEST(ClaimedFormatFaultsTest, EachFaultOfWordAndOpenDocumentFilesIsMended) {
    const std::string strict = R"(xmlns:w="http://purl.oclc.org/ooxml/wordprocessingml/main")";
    // In choiceWithoutText the Choice holds only a drawing, so the text box in the Fallback is
    // read. In choiceWithText both branches hold the same paragraph, and the text appears once, so
    // the Fallback is skipped.
    const std::string choiceWithoutText =
        "<w:p><w:r><mc:AlternateContent><mc:Choice Requires=\"wps\"><w:drawing/></mc:Choice>"
        "<mc:Fallback><w:pict><w:txbxContent>" +
        WordParagraph("Concord NH 03301") +
        "</w:txbxContent></w:pict></mc:Fallback></mc:AlternateContent></w:r></w:p>";
    const std::string choiceWithText =
        "<w:p><w:r><mc:AlternateContent><mc:Choice Requires=\"wps\"><w:txbxContent>" +
        WordParagraph("Concord NH 03301") + "</w:txbxContent></mc:Choice><mc:Fallback>" +
        WordParagraph("Concord NH 03301") + "</mc:Fallback></mc:AlternateContent></w:r></w:p>";
    // In the text:s case, the second paragraph's leading blank is dropped: it and text:c="2" give
    // "  x", two spaces, while inside "fees. " the literal blank stays beside the one text:s adds.
    const std::vector<FaultCase> cases = {
        {"a DOCX in the strict namespace reads as a transitional one",
         "letter.docx",
         Docx("word/document.xml", WordDocumentXml(WordParagraph("Concord NH 03301"), strict)),
         "Concord NH 03301\r\n",
         {},
         ""},
        {"a DOCX whose main part is not word/document.xml is read by its name in _rels/.rels",
         "letter.docx",
         Docx("/word/document2.xml",
              WordDocumentXml(WordParagraph("Concord NH 03301"), kWordNamespaceDeclaration)),
         "Concord NH 03301\r\n",
         {},
         ""},
        {"a DOCX without its main part is refused by the part's name",
         "letter.docx",
         test::MakeArchive(
             {{"_rels/.rels", Relationships({{"rId1", "word/main.xml"}}, kOfficeDocumentType)}}),
         "",
         {},
         "letter.docx: not a Word text document (it holds no word/main.xml)"},
        {"the Fallback is read when the Choice holds no text",
         "letter.docx",
         Docx("word/document.xml", WordDocumentXml(choiceWithoutText, kWordNamespaceDeclaration)),
         "Concord NH 03301\r\n\r\n",
         {},
         ""},
        {"the Choice alone is read when it holds text",
         "letter.docx",
         Docx("word/document.xml", WordDocumentXml(choiceWithText, kWordNamespaceDeclaration)),
         "Concord NH 03301\r\n\r\n",
         {},
         ""},
        {"the space before text:s stays",
         "letter.odt",
         Odt("<text:p>fees. <text:s/>YOU</text:p><text:p> <text:s text:c=\"2\"/>x</text:p>"),
         "fees.  YOU\r\n  x\r\n",
         {},
         ""},
        {"an image's title and description are no body text",
         "letter.odt",
         Odt("<text:p><draw:frame><svg:title>Logo Keene NH</svg:title><svg:desc>A tree</svg:desc>"
             "</draw:frame>Caption</text:p>"),
         "Caption\r\n",
         {},
         ""},
    };
    for (const FaultCase& c : cases) {
        ExpectReadAsCase(c);
    }
}

// A target resolves from the source part's folder, or from the package root when it starts with
// "/"; "." and ".." are resolved as path steps. A target that climbs out of the package gives "".
// The targets of _rels/.rels resolve from the root, not from "_rels/".
TEST(HeadersAndFootersTest, RelationshipTargetsResolveToPartNames) {
    struct Case {
        const char* source;
        const char* target;
        const char* part;
    };
    const Case cases[] = {
        {"word/document.xml", "header1.xml", "word/header1.xml"},
        {"word/document.xml", "/word/header1.xml", "word/header1.xml"},
        {"word/document.xml", "./a/../header1.xml", "word/header1.xml"},
        {"word/document.xml", "../custom/h.xml", "custom/h.xml"},
        {"word/document.xml", "../../h.xml", ""},  // outside the package
        {"document.xml", "h.xml", "h.xml"},
        {"_rels/.rels", "word/document.xml", "word/document.xml"},
        {"_rels/.rels", "/word/document2.xml", "word/document2.xml"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ResolvePartName(c.source, c.target), c.part) << c.source << " " << c.target;
    }
}

// A letter's sender address lives in its letterhead: headers and footers are read after the
// body, first page, default and even, headers before footers, each part once however many
// sections name it.
TEST(HeadersAndFootersTest, AreReadAfterTheBodyInOrderEachOnce) {
    // For example, ("header", "default", "rId3") gives <w:headerReference w:type="default"
    // r:id="rId3"/>.
    const auto reference = [](const char* kind, const char* type, const char* id) {
        return std::string("<w:") + kind + "Reference w:type=\"" + type + "\" r:id=\"" + id +
               "\"/>";
    };
    // The references are written in the reverse of the expected order, so the reading order must
    // come from each reference's kind and type, not from where it stands.
    const std::string section = "<w:sectPr>" + reference("footer", "default", "rId5") +
                                reference("header", "even", "rId4") +
                                reference("header", "default", "rId3") +
                                reference("header", "first", "rId2") + "</w:sectPr>";
    // The first section ends in its last paragraph's properties and names the default header.
    const std::string body = "<w:p><w:pPr><w:sectPr>" + reference("header", "default", "rId3") +
                             "</w:sectPr></w:pPr><w:r><w:t>Body</w:t></w:r></w:p>" + section;
    const auto part = [](const char* root, const std::string& text) {
        return std::string("<w:") + root + " " + kWordNamespaceDeclaration + ">" +
               WordParagraph(text) + "</w:" + root + ">";
    };
    // The targets use three forms (a bare name, one from the root, one with "." and ".."), and the
    // parts are stored in reverse order. rId3 is named by both sections but must be read once.
    const std::string docx =
        Docx("word/document.xml", WordDocumentXml(body, kWordNamespaceDeclaration),
             {{"word/_rels/document.xml.rels", Relationships({{"rId2", "header1.xml"},
                                                              {"rId3", "/word/header2.xml"},
                                                              {"rId4", "./parts/../header3.xml"},
                                                              {"rId5", "footer1.xml"}},
                                                             kHeaderType)},
              {"word/footer1.xml", part("ftr", "Footer")},
              {"word/header3.xml", part("hdr", "Even")},
              {"word/header2.xml", part("hdr", "Default")},
              {"word/header1.xml", part("hdr", "First")}});
    EXPECT_EQ(ReadBytes("letter.docx", docx).text,
              "Body\r\nFirst\r\nDefault\r\nEven\r\nFooter\r\n");

    // The even header is marked not displayed and must not appear. The second master page repeats
    // "Default", yet the expected text holds it once, with the first-page header before the
    // default one.
    const std::string page =
        "<style:master-page style:name=\"Standard\">"
        "<style:header><text:p>Default</text:p></style:header>"
        "<style:header-first><text:p>First</text:p></style:header-first>"
        "<style:header-left style:display=\"false\"><text:p>Hidden</text:p></style:header-left>"
        "<style:footer><text:p>Footer</text:p></style:footer></style:master-page>"
        "<style:master-page style:name=\"Other\">"
        "<style:header><text:p>Default</text:p></style:header></style:master-page>";
    EXPECT_EQ(ReadBytes("letter.odt", Odt("<text:p>Body</text:p>", page)).text,
              "Body\r\nFirst\r\nDefault\r\nFooter\r\n");
}

}  // namespace
}  // namespace tallistro
