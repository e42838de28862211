// Word 97-2003, RTF, presentations and e-books, read as a user's files hold them: the smallest
// real file of each kind gives its text, and its address once; the RTF reader's rules and its
// hostile inputs as one table; the .doc converter as a child under the converters' limits.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ArchiveWriter.h"
#include "DocumentReader.h"
#include "EbookPackage.h"
#include "FileKind.h"
#include "FileRows.h"
#include "LegacyWordText.h"
#include "RtfText.h"
#include "TempDir.h"
#include "TextDecoder.h"

namespace tallistro {
namespace {

using namespace std::string_literals;

// Every fixture path is this folder, a slash and a KindCase file name; the folder's value comes
// from TALLISTRO_DOCUMENT_FIXTURES, which the build must supply.
const std::string kFixtures = TALLISTRO_DOCUMENT_FIXTURES;

// What reading a file gave: each document's name and text, the notes, or the error.
struct Reading {
    // One entry per Text call, in call order, so comparing whole vectors checks both the order and
    // that no document is given twice.
    std::vector<std::string> names;
    std::string text;  // every document's text, one after the other
    std::vector<LoadNote> notes;
    // Only a LoadError's message lands here; an exception of any other type leaves ReadWith
    // uncaught.
    std::string error;
};

// Adapts the DocumentSink callbacks to a Reading held by reference; ReadWith declares the Reading
// before the sink, so the reference stays valid for the sink's whole life.
class ReadingSink final : public DocumentSink {
public:
    explicit ReadingSink(Reading& reading) : m_reading(reading) {}
    // Texts are appended with no separator, so the book's expected text runs "Chapter one"
    // straight into "Write to:" with no line end between its two pages.
    void Text(const std::string& name, std::string text) override {
        m_reading.names.push_back(name);
        m_reading.text += text;
    }
    void Note(LoadNote note) override { m_reading.notes.push_back(std::move(note)); }

private:
    Reading& m_reading;
};

// Runs one read against a fresh sink; if a LoadError is thrown partway, the names and text that
// arrived before it are kept next to the error.
template <typename Read>
Reading ReadWith(const Read& read) {
    Reading reading;
    ReadingSink sink(reading);
    try {
        read(sink);
    } catch (const LoadError& error) {
        reading.error = error.what();
    }
    return reading;
}

Reading ReadFile(const std::string& path, const LoadControl& control = {}) {
    // The lambda captures path and control by reference, which holds because ReadWith calls it
    // before returning.
    return ReadWith([&](DocumentSink& sink) { ReadDocument(path, sink, control); });
}

// The bytes are taken by value and moved into ReadDocumentBytes once, inside the lambda, which
// ReadWith calls exactly once.
Reading ReadBytes(const std::string& name, std::string bytes, const LoadControl& control = {}) {
    return ReadWith(
        [&](DocumentSink& sink) { ReadDocumentBytes(name, std::move(bytes), sink, control); });
}

// Copies each row out of the outcome's row store into owned strings, so a plain range-for can scan
// them.
std::vector<std::string> RowsOf(const FileOutcome& outcome) {
    std::vector<std::string> rows;
    for (std::size_t i = 0; i < outcome.rows.size(); ++i) {
        rows.emplace_back(outcome.rows.Row(i));
    }
    return rows;
}

// One file of each kind (tests/fixtures/documents/README.md), its documents and text, on
// disk and as an entry of a zip (the .doc then goes to the converter through a memory file).
struct KindCase {
    const char* file;
    // Appended to the file's path to name each document: "" gives the path itself, while the
    // book's "!/..." suffixes name its pages inside it.
    std::vector<std::string> documents;  // after the file's own name
    // The expected text of all the file's documents together, with lines ended by \r\n as the
    // readers deliver them.
    std::string text;
};

// A function-local static, built on the first call and shared by both kind tests below.
const std::vector<KindCase>& KindCases() {
    static const std::vector<KindCase> cases = {
        {"letter.doc", {""}, "\r\nAnn Quenby 12 Main Street, Concord NH 03301\r\n\r\n"},
        {"letter.rtf",
         {""},
         "Dear Ren\u00e9e,\r\nSee our page \u2014 Ann\r\nAnn Quenby\r\n12 Main Street\r\n"
         "Concord NH 03301\r\nName\tTown\r\nYours\tsincerely\r\nQuenby & Co.\r\n"},
        {"slides.pptx",
         {""},
         "Members\t2024\r\nAnn Quenby\r\n12 Main Street\r\nConcord NH 03301\r\n"},
        {"slides.odp",
         {""},
         "Members\t2024\r\nAnn Quenby\r\n12 Main Street\r\nConcord NH 03301\r\nSay hello\r\n"},
        {"book.epub",
         {"!/OEBPS/text/chapter1.xhtml", "!/OEBPS/chapter 2.xhtml"},
         "Chapter one"
         "Write to:\r\n\r\nAnn Quenby\r\n12 Main Street\r\nConcord NH 03301"},
    };
    return cases;
}

// Reads each fixture from disk, then packs all of them under "in/" into one zip read from memory;
// the zip's text must equal the disk texts joined in KindCases order, so its entries must be read
// in member order.
TEST(LegacyFormatsTest, EachKindGivesItsTextOnDiskAndInAnArchive) {
    std::vector<std::pair<std::string, std::string>> members;
    std::vector<std::string> entryNames;
    std::string allText;
    for (const KindCase& c : KindCases()) {
        SCOPED_TRACE(c.file);
        const std::string path = kFixtures + "/" + c.file;
        const Reading reading = ReadFile(path);
        EXPECT_EQ(reading.error, "");
        EXPECT_TRUE(reading.notes.empty());
        std::vector<std::string> names;
        for (const std::string& document : c.documents) {
            names.push_back(path + document);
            // Built alongside the disk names, so the expected entry names follow the same order,
            // e.g. "files.zip!/in/book.epub!/OEBPS/text/chapter1.xhtml".
            entryNames.push_back("files.zip!/in/" + std::string(c.file) + document);
        }
        EXPECT_EQ(reading.names, names);
        EXPECT_EQ(reading.text, c.text);
        // The member holds the file's exact bytes, so the same reader works on the same content,
        // now reached through the archive.
        members.emplace_back("in/"s + c.file, test::ReadAll(path));
        allText += c.text;
    }
    const Reading zipped = ReadBytes("files.zip", test::MakeArchive(members));
    EXPECT_EQ(zipped.error, "");
    EXPECT_TRUE(zipped.notes.empty());
    EXPECT_EQ(zipped.names, entryNames);
    EXPECT_EQ(zipped.text, allText);
}

// What a user sees: the address once per file, nothing of the file's formatting in the rows.
TEST(LegacyFormatsTest, EachKindGivesTheAddressOncePerFile) {
    for (const KindCase& c : KindCases()) {
        SCOPED_TRACE(c.file);
        const FileOutcome outcome = ExtractFileRows(kFixtures + "/" + c.file, {0, 0});
        EXPECT_EQ(outcome.error, "");
        EXPECT_TRUE(outcome.notes.empty());
        std::size_t addresses = 0;
        for (const std::string& row : RowsOf(outcome)) {
            // Counts rows holding the address; a row holding it twice still counts once, so the
            // check is that exactly one row carries it.
            addresses += row.find("Concord NH 03301") != std::string::npos ? 1u : 0u;
            // A backslash in a row would be RTF control text that reached the output.
            EXPECT_EQ(row.find('\\'), std::string::npos) << row;
        }
        EXPECT_EQ(addresses, 1u);
    }
}

// Only the last extension decides, in any letter case: "letter.doc.txt" is Text, and "/a/doc",
// with no dot at all, is Text too.
TEST(LegacyFormatsTest, KindsAreTakenFromTheNamesEnd) {
    const std::pair<const char*, DocumentKind> cases[] = {
        {"/a/letter.doc", DocumentKind::LegacyWordDocument},
        {"/a/LETTER.DOC", DocumentKind::LegacyWordDocument},
        {"/a/letter.docx", DocumentKind::WordDocument},
        {"/a/letter.Rtf", DocumentKind::RichText},
        {"/a/slides.pptx", DocumentKind::Presentation},
        {"/a/slides.odp", DocumentKind::OpenDocumentPresentation},
        {"/a/book.EPUB", DocumentKind::EBook},
        {"/a/doc", DocumentKind::Text},
        {"/a/letter.doc.txt", DocumentKind::Text},
    };
    for (const auto& [path, kind] : cases) {
        EXPECT_EQ(KindOfDocument(path), kind) << path;
    }
}

// The RTF reader's rules, each as the smallest document that shows it, and hostile documents
// that must give their text (or none) without a control word, in bounded memory.
TEST(RtfTextTest, TheTextStreamIsReadAsAWordProcessorShowsIt) {
    struct Case {
        const char* rule;
        std::string rtf;
        std::string text;
    };
    // 200,000 opening braces, the address, then 200,000 closing ones; the expected text shows the
    // reader gets through every level to the text and that the braces themselves give nothing.
    const std::string deep =
        std::string(200000, '{') + "Concord NH 03301" + std::string(200000, '}');
    const std::vector<Case> cases = {
        {"paragraphs, line breaks, sections and pages end lines",
         R"({\rtf1 a\par b\line c\sect d\page e})", "a\nb\nc\nd\ne\n"},
        {"the space ending a control word is no text; a second one is",
         R"({\rtf1\pard  Concord\tab NH 03301\par})", " Concord\tNH 03301\n"},
        {"line ends in the stream are no text; a backslash before one is a paragraph",
         "{\\rtf1 Con\r\ncord\\\nNH}", "Concord\nNH\n"},
        {"escaped braces and backslashes are text", R"({\rtf1 \{a\}\\b})", "{a}\\b\n"},
        {"unknown control words give nothing, their group's text stays",
         R"({\rtf1 {\madeup12 Concord} {\b\i0 NH}})", "Concord NH\n"},
        {"a starred destination is skipped whole, known or not",
         R"({\rtf1 {\*\generator x;}{\*\madeup {y}z}Concord})", "Concord\n"},
        {"the tables, information, pictures and field instructions are no text",
         R"({\rtf1{\fonttbl{\f0 Arial;}}{\colortbl;\red1;}{\stylesheet{\s1 Heading;}})"
         R"({\info{\title NH}}{\pict\pngblip 89504e47}{\field{\fldinst PAGE}{\fldrslt 3}}})",
         "3\n"},
        {"footnotes and annotations are no body text",
         R"({\rtf1 Concord{\footnote note}{\*\annotation x} NH})", "Concord NH\n"},
        {"a table's cells are joined by tabs and each row is a line",
         R"({\rtf1\trowd\intbl Concord\cell NH\cell 03301\cell\row\pard after\par})",
         "Concord\tNH\t03301\nafter\n"},
        {"headers and footers come after the body, each text once",
         R"({\rtf1{\header Quenby & Co.\par}{\headerf Quenby & Co.\par}{\footer Page\par}Body\par})",
         "Body\nQuenby & Co.\nPage\n"},
        {"\\'hh is a byte of code page 1252 by default", R"({\rtf1 Ren\'e9e \'80 \'93x\'94})",
         "Ren\u00e9e \u20ac \u201cx\u201d\n"},
        {"a byte 1252 leaves undefined is a replacement character", R"({\rtf1 a\'81b})",
         "a\ufffdb\n"},
        {"\\ansicpg names the code page", R"({\rtf1\ansi\ansicpg1251 \'cc\'ee\'f1\'ea\'e2\'e0})",
         "\u041c\u043e\u0441\u043a\u0432\u0430\n"},
        {"a double-byte code page decodes byte pairs", R"({\rtf1\ansicpg932 \'82\'a0\'82\'a2})",
         "\u3042\u3044\n"},
        {"a code page iconv lacks reads as 1252", R"({\rtf1\ansicpg99999 \'e9})", "\u00e9\n"},
        {"\\mac is the Mac Roman code page", R"({\rtf1\mac \'8e})", "\u00e9\n"},
        {"\\uN is the character, its one stand-in skipped", R"({\rtf1 Ren\u233?e \u8212\'97 x})",
         "Ren\u00e9e \u2014 x\n"},
        {"\\ucN says how many stand-ins follow, within its group",
         R"({\rtf1 {\uc2\u233 ee}\u233 ee {\uc0\u233 e}})", "\u00e9\u00e9e \u00e9e\n"},
        {"a negative N counts from 65536, surrogates pair", R"({\rtf1 \u-4064?\u-10179?\u-8704?})",
         "\uf020\U0001f600\n"},
        {"a lone surrogate is a replacement character", R"({\rtf1 \u-10179?x})", "\ufffdx\n"},
        {"a stand-in's skip ends with its group", R"({\rtf1 {\uc5\u233}NH})", "\u00e9NH\n"},
        {"\\binN skips N bytes of data, braces and backslashes too",
         "{\\rtf1 a{\\pict\\bin4 }{\\x}b}", "ab\n"},
        {"symbols: no-break space, no-break hyphen; an optional hyphen gives nothing",
         R"({\rtf1 a\~b\_c\-d \emdash\endash\bullet\lquote\rquote\ldblquote\rdblquote})",
         "a\u00a0b-cd \u2014\u2013\u2022\u2018\u2019\u201c\u201d\n"},
        // Hostile documents.
        {"groups nested 200,000 deep", deep, "Concord NH 03301\n"},
        {"numbers past any range are clamped",
         R"({\rtf1 \u99999999999999999999?\uc99999999999 x}y\bin-5 z)", "\ufffdxyz\n"},
        {"\\bin past the end ends the document", R"({\rtf1 a\bin99999999999 b})", "a\n"},
        {"a control word of thousands of letters is one unknown word",
         "{\\rtf1 " + std::string(5000, 'x') + "}", std::string(5000, 'x') + "\n"},
        {"a control word of thousands of letters gives nothing",
         "{\\rtf1 \\" + std::string(5000, 'x') + " a}", "a\n"},
        {"more closing braces than opening ones, a \\' without its digits, a backslash at the end",
         "}}}{\\rtf1 a}}}b\\'4\\", "ab4\n"},
        {"control bytes are no text", "{\\rtf1 a\x01\x02\x7f b}", "a\x7f b\n"},
    };
    // Every output is also checked to be valid UTF-8, so undecodable input must come out as
    // encoded replacement characters, never as raw bytes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        // RtfToText ends lines with a bare \n, while text read through ReadDocument or
        // ReadDocumentBytes arrives with \r\n, as the next test shows.
        const std::string text = RtfToText(c.rtf);
        EXPECT_EQ(text, c.text);
        EXPECT_TRUE(IsValidUtf8(text));
    }
}

TEST(RtfTextTest, AFileNamedRtfThatIsNoRtfIsReadAsText) {
    // A name ending in .rtf without RTF content is still read, as plain text.
    EXPECT_EQ(ReadBytes("a.rtf", "Concord NH 03301\n").text, "Concord NH 03301\r\n");
    // A byte-order mark, a space and a line end before {\rtf1 still leave the bytes read as RTF:
    // only "x" comes out, with no braces or control words.
    EXPECT_EQ(ReadBytes("a.rtf", "\xEF\xBB\xBF \n{\\rtf1 x\\par}").text, "x\r\n");
}

// A stand-in converter in a temporary folder, run in place of antiword while it lives.
class StandInConverter {
public:
    // Writes a shell script under the converter's name into m_dir, makes it executable (without
    // 0755 it could not be run) and only then points the legacy Word reader at it.
    explicit StandInConverter(const std::string& script) {
        const std::string path = m_dir.Write("antiword", "#!/bin/sh\n" + script + "\n");
        ::chmod(path.c_str(), 0755);
        UseLegacyWordProgram(path);
    }
    // The program path is set to an empty string when this object is destroyed, so the script is
    // not used after its folder goes.
    ~StandInConverter() { UseLegacyWordProgram(""); }
    // Copies are deleted so the path is reset once and the folder has a single owner.
    StandInConverter(const StandInConverter&) = delete;
    StandInConverter& operator=(const StandInConverter&) = delete;

private:
    // Members are destroyed after the destructor body, so the path is reset before this folder is
    // removed.
    test::TempDir m_dir;
};

// Eight fixed header bytes and 504 zero bytes, 512 in all: the count the "wc -c" script prints
// below.
const std::string kCompoundFile = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"s + std::string(504, '\0');

// The converter is a child under the converters' limits: its input is its standard input,
// never a name it could take for an option; a stopped load and one out of time kill it.
TEST(LegacyWordTest, TheConverterRunsAsAChildUnderTheConvertersLimits) {
    test::TempDir dir;
    // The name starts with "-", so passing it as an argument could read as an option.
    const std::string path = dir.Write("-x.doc", kCompoundFile);
    {
        const StandInConverter converter("echo \"$@\"; wc -c");
        // The script prints its arguments and then counts the bytes on its standard input: the
        // arguments end in /dev/stdin and all 512 bytes arrive there, for a file on disk and for
        // bytes in memory alike.
        EXPECT_EQ(ReadFile(path).text, "-m UTF-8.txt -w 0 /dev/stdin\r\n512\r\n");
        EXPECT_EQ(ReadBytes("-x.doc", kCompoundFile).text,
                  "-m UTF-8.txt -w 0 /dev/stdin\r\n512\r\n");
    }
    // exec replaces the shell with sleep, so the process the time limit stops is the one sleeping.
    const StandInConverter converter("exec sleep 30");
    LoadControl control;
    // The limit lives under control.pdf yet governs this converter too; 300 ms is shown
    // whole-second truncated, as "0 s".
    control.pdf.time = std::chrono::milliseconds(300);
    EXPECT_EQ(ReadFile(path, control).error,
              path + ": the conversion took longer than 0 s and was stopped");
    // With a 60 s limit only the cancel flag, raised by another thread after 200 ms, can end the
    // 30 s sleep early; LegacyWordFileText is called directly and must throw LoadCancelled rather
    // than return.
    std::atomic<bool> cancel{false};
    control.pdf.time = std::chrono::seconds(60);
    control.cancel = &cancel;
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        cancel = true;
    });
    EXPECT_THROW(LegacyWordFileText(path, control), LoadCancelled);
    // A joinable std::thread must be joined before it is destroyed, or the program terminates.
    stopper.join();
}

TEST(LegacyWordTest, AMissingConverterIsSaidOnceWithItsPackage) {
    // A script is installed, then the path is replaced with one that does not exist, so the reader
    // must report the missing program.
    const StandInConverter present("true");
    UseLegacyWordProgram("/nonexistent/antiword");
    test::TempDir dir;
    const std::string path = dir.Write("a.doc", kCompoundFile);
    const FileOutcome file = ExtractFileRows(path, {0, 0});
    // A single .doc on disk gives exactly one note, with the fixed message and once set.
    ASSERT_EQ(file.notes.size(), 1u);
    EXPECT_EQ(file.notes[0].message, kLegacyWordToolMissing);
    EXPECT_TRUE(file.notes[0].once);
    const Reading zipped = ReadBytes(
        "two.zip", test::MakeArchive({{"a.doc", kCompoundFile}, {"b.doc", kCompoundFile}}));
    // An archive of two .doc entries gives two notes; the second still carries the same message
    // and once flag.
    ASSERT_EQ(zipped.notes.size(), 2u);
    EXPECT_EQ(zipped.notes[1].message, kLegacyWordToolMissing);
    EXPECT_TRUE(zipped.notes[1].once);
    // An RTF saved as .doc needs no converter.
    EXPECT_EQ(ReadBytes("a.doc", "{\\rtf1 Concord NH 03301\\par}").text, "Concord NH 03301\r\n");
}

// What a .doc's first bytes say picks its reader, and the converter's failures name the file.
TEST(LegacyWordTest, TheFirstBytesPickTheReader) {
    // The real fixture is read so a truncated prefix of a genuine Word file can be built.
    const std::string letter = test::ReadAll(kFixtures + "/letter.doc");
    struct Case {
        const char* what;
        std::string bytes;
        std::string text;
        std::string error;
    };
    // A .doc name holding RTF, even after a leading \r\n, is read as RTF; plain text under a .doc
    // name is refused, unlike .rtf; a cut-short Word file reaches the converter, whose exit status
    // and message follow the file name in the error.
    const std::vector<Case> cases = {
        {"an RTF document saved under a .doc name", "\r\n{\\rtf1\\ansi Ren\\'e9e\\par}",
         "Ren\u00e9e\r\n", ""},
        {"a text saved under a .doc name", "Concord NH 03301\n", "",
         "a.doc: not a Word 97-2003 document"},
        {"a Word file cut short", letter.substr(0, 5000), "",
         "a.doc: antiword failed (exit status 1): /dev/stdin is not a Word Document."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case uses the name "a.doc", so every error begins with "a.doc: ".
        const Reading reading = ReadBytes("a.doc", c.bytes);
        EXPECT_EQ(reading.text, c.text);
        EXPECT_EQ(reading.error, c.error);
    }
}

// Points each book at book/content.opf, so the EPUB cases share one package path and one base
// folder, "book/".
const std::string kContainer =
    R"(<container xmlns="urn:oasis:names:tc:opendocument:xmlns:container"><rootfiles>)"
    R"(<rootfile full-path="book/content.opf" media-type="application/oebps-package+xml"/>)"
    "</rootfiles></container>";

// Wraps manifest items and spine itemrefs in the smallest package document these cases need.
std::string Package(const std::string& manifest, const std::string& spine) {
    return R"(<package xmlns="http://www.idpf.org/2007/opf"><manifest>)" + manifest +
           "</manifest><spine>" + spine + "</spine></package>";
}

// Presentations and books that are not what their names say, or lack a part, are said by name;
// a book's other pages are read.
TEST(PresentationAndBookTest, WhatAFileLacksIsSaidByName) {
    struct Case {
        const char* what;
        std::string name;
        std::vector<std::pair<std::string, std::string>> members;
        std::vector<std::string> names;
        std::vector<std::string> notes;
        std::string error;
    };
    const std::string page = "<html><body><p>Concord NH 03301</p></body></html>";
    // In the last case hrefs resolve against book/: "a.xhtml" is book/a.xhtml, absent and noted
    // once though the spine names it twice; "../b.xhtml" is b.xhtml at the root; "c/c.xhtml" is
    // book/c/c.xhtml; "../../x.xhtml" and the idref "none" give neither a page nor a note.
    const std::vector<Case> cases = {
        {"a PPTX without its presentation part",
         "s.pptx",
         {{"ppt/slides/slide1.xml", "<p:sld/>"}},
         {},
         {},
         "s.pptx: not a PowerPoint presentation (it holds no ppt/presentation.xml)"},
        {"an ODP without content",
         "s.odp",
         {{"styles.xml", "<x/>"}},
         {},
         {},
         "s.odp: not a OpenDocument presentation (it holds no content.xml)"},
        {"an EPUB without a container",
         "b.epub",
         {{"book/content.opf", Package("", "")}},
         {},
         {},
         "b.epub: not an EPUB book (it holds no META-INF/container.xml, its container)"},
        {"an EPUB whose container names a missing package file",
         "b.epub",
         {{"META-INF/container.xml", kContainer}},
         {},
         {},
         "b.epub: not an EPUB book (it holds no book/content.opf, its package file)"},
        {"an EPUB whose package file is damaged",
         "b.epub",
         {{"META-INF/container.xml", kContainer}, {"book/content.opf", "<package"}},
         {},
         {},
         "b.epub: book/content.opf: the document's XML is damaged (Error parsing start element "
         "tag at byte 7)"},
        {"a page of the spine missing from the zip",
         "b.epub",
         {{"META-INF/container.xml", kContainer},
          {"book/content.opf",
           Package(R"(<item id="a" href="a.xhtml"/><item id="b" href="../b.xhtml"/>)"
                   R"(<item id="c" href="c/c.xhtml"/><item id="x" href="../../x.xhtml"/>)",
                   R"(<itemref idref="a"/><itemref idref="x"/><itemref idref="b"/>)"
                   R"(<itemref idref="c"/><itemref idref="a"/><itemref idref="none"/>)")},
          {"book/c/c.xhtml", page},
          {"b.xhtml", page}},
         {"b.epub!/b.xhtml", "b.epub!/book/c/c.xhtml"},
         {"b.epub!/book/a.xhtml: not in the book, which names it a page"},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case's members are zipped in memory and read under the case's name, whose ending
        // picks the reader.
        const Reading reading = ReadBytes(c.name, test::MakeArchive(c.members));
        EXPECT_EQ(reading.names, c.names);
        std::vector<std::string> notes;
        // Notes are compared by message alone; whether a note is flagged once goes unchecked here.
        for (const LoadNote& note : reading.notes) {
            notes.push_back(note.message);
        }
        EXPECT_EQ(notes, c.notes);
        EXPECT_EQ(reading.error, c.error);
    }
}

}  // namespace
}  // namespace tallistro
