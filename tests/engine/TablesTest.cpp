// Spreadsheets and delimited files read as tables: one document per sheet, a row per line with
// its cells joined by tabs; the table rule takes a row whose cell holds only a code, and its
// record reads the state, ZIP and city from the cells.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ArchiveWriter.h"
#include "DelimitedText.h"
#include "DocumentReader.h"
#include "FileKind.h"
#include "FileRows.h"
#include "InputFileText.h"
#include "RowScanner.h"
#include "SpreadsheetXml.h"
#include "StateLineFields.h"

namespace tallistro {
namespace {

const std::string kFixtures = TALLISTRO_DOCUMENT_FIXTURES;

std::string Fixture(const std::string& name) {
    return kFixtures + "/" + name;
}

// A fixture's text in the engine's form (lines ending in CR LF).
std::string FixtureText(const std::string& name) {
    return Utf8LinesToText(test::ReadInputFileText(Fixture(name)).text);
}

class RecordingSink final : public DocumentSink {
public:
    void Text(const std::string& name, std::string text) override {
        names.push_back(name);
        texts.push_back(std::move(text));
    }
    void Note(LoadNote note) override { notes.push_back(note.message); }
    std::vector<std::string> names;
    std::vector<std::string> texts;
    std::vector<std::string> notes;
};

TEST(TablesTest, EverySpreadsheetFormGivesItsSheetsAsRowsOfTabSeparatedCells) {
    // The fixtures hold the same list: shared and inline strings, a ZIP kept as text and one
    // stored as a number, an empty row, quoting, a second sheet with empty columns.
    struct Case {
        const char* file;
        std::vector<std::string> sheets;  // "" for a file that is one table
        std::vector<std::string> sameAs;
    };
    const std::vector<Case> cases = {
        {"members.xlsx", {"Sheet1", "Second list"}, {"table-sheet1.txt", "table-sheet2.txt"}},
        {"members.ods", {"Sheet1", "Second list"}, {"table-sheet1.txt", "table-sheet2.txt"}},
        {"members.csv", {""}, {"table-sheet1.txt"}},
        {"members.tsv", {""}, {"table-sheet1.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        RecordingSink sink;
        ReadDocument(Fixture(c.file), sink, {});
        std::vector<std::string> names;
        std::vector<std::string> texts;
        for (std::size_t i = 0; i < c.sheets.size(); ++i) {
            names.push_back(Fixture(c.file) + (c.sheets[i].empty() ? "" : "!/" + c.sheets[i]));
            texts.push_back(FixtureText(c.sameAs[i]));
        }
        EXPECT_EQ(sink.names, names);
        EXPECT_EQ(sink.texts, texts);
        EXPECT_TRUE(sink.notes.empty());
        for (const std::string& name : sink.names) {
            EXPECT_TRUE(IsTableDocument(name)) << name;
        }
    }
}

TEST(TablesTest, TheTableRuleIsForTablesAlone) {
    struct Case {
        const char* name;
        bool table;
    };
    const Case cases[] = {
        {"/a/list.csv", true},
        {"/a/list.TSV", true},
        {"/a/book.xlsx!/Sheet1", true},
        {"/a/book.ods!/Q1.2024", true},
        {"/a/archive.zip!/book.xlsx!/Sheet1", true},
        {"/a/archive.zip!/list.csv", true},
        {"/a/book.xlsx", false},  // the book itself is read sheet by sheet
        {"/a/list.txt", false},
        {"/a/archive.zip!/notes.txt", false},
        {"/a/mail.mbox!/MESSAGE-1/list.csv", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsTableDocument(c.name), c.table) << c.name;
        EXPECT_EQ(RuleForDocument({}, c.name).cells, c.table) << c.name;
    }
}

TEST(TablesTest, AFileOfEachTableFormGivesTheAddressRowsInTheCommandsOwnWay) {
    // The cells' state lines are found in a table and not in the same text as a plain file.
    const std::string text = FixtureText("table-sheet1.txt");
    RowArena table;
    ScanRows(text, {0, 0}, table, RuleForDocument({}, "list.csv"));
    RowArena plain;
    ScanRows(text, {0, 0}, plain, RuleForDocument({}, "list.txt"));
    EXPECT_EQ(plain.size(), 0u);
    ASSERT_EQ(table.size(), 6u);  // three state lines, each with its empty row
    EXPECT_EQ(table.Row(0), "Ann \"Annie\" Quenby\t12 Main Street\tConcord\tNH\t03301");
    EXPECT_EQ(table.Row(2), "Bo Okafor\t7 Elm Road\tSalem\tMA\t1970");
    for (const char* file : {"members.xlsx", "members.ods", "members.csv", "members.tsv"}) {
        const FileOutcome outcome = ExtractFileRows(Fixture(file), {1, 0});
        ASSERT_GE(outcome.rows.size(), 2u) << file;
        EXPECT_EQ(outcome.rows.Row(1), table.Row(0)) << file;
    }
}

TEST(TablesTest, ARowsFieldsComeFromItsCells) {
    struct Case {
        const char* line;
        const char* city;
        const char* state;
        const char* zip;
        const char* zip4;
        std::uint8_t flags;
    };
    const Case cases[] = {
        {"Concord\tNH\t03301", "Concord", "NH", "03301", "", 0},
        {"Ann\t12 Main St\tConcord\t\tNH\t\t03301-1234", "Concord", "NH", "03301", "1234", 0},
        {"Albany\t NY \t 12207 ", "Albany", "NY", "12207", "", 0},
        {"Salem\tMA\t1970", "Salem", "MA", "", "", kFlagNoZip},
        {"Reno\tNV\t90210", "Reno", "NV", "90210", "", kFlagZipStateMismatch},
        {"Springfield\tIL\t62701\tIN", "Springfield", "IL", "62701", "", 0},
        {"NH\t03301", "", "NH", "03301", "", 0},
        {"Suite 5, Austin\tTX\t73301", "Austin", "TX", "73301", "", 0},
        {"Austin\tTX\t73301 Main", "Austin", "TX", "", "", kFlagNoZip},  // not a ZIP alone
        {"no code here\t03301", "", "", "", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const StateLineFields fields = ParseCodeCellLine(c.line);
        EXPECT_EQ(fields.city, c.city);
        EXPECT_EQ(fields.state, c.state);
        EXPECT_EQ(fields.zip, c.zip);
        EXPECT_EQ(fields.zip4, c.zip4);
        EXPECT_EQ(fields.flags, c.flags);
    }
    // A block's fields read the cells only when no code stands between spaces.
    const BlockRecordView spaced{"x.csv", 1, 1, {"Portland OR 97201\tNH\t03301"}, 0};
    EXPECT_EQ(ParseBlockFields(spaced, {}).state, "OR");
    const BlockRecordView cells{"x.csv", 1, 1, {"Concord\tNH\t03301"}, 0};
    EXPECT_EQ(ParseBlockFields(cells, {}).zip, "03301");
}

TEST(TablesTest, DelimitedTextQuotingAndLineEnds) {
    struct Case {
        const char* name;
        const char* text;
        char separator;
        const char* rows;
    };
    const Case cases[] = {
        {"quoted separators, quotes and breaks",
         "a,\"b, c\",\"say \"\"hi\"\"\"\r\n\"two\r\nlines\",x\n", ',',
         "a\tb, c\tsay \"hi\"\r\ntwo lines\tx\r\n"},
        {"LF and lone CR end records", "a,b\nc,d\re,f", ',', "a\tb\r\nc\td\r\ne\tf"},
        {"a tab inside a field is a space", "a\tb,c", ',', "a b\tc"},
        {"a quote inside an unquoted field stays", "5\" pipe,x", ',', "5\" pipe\tx"},
        {"text after a closing quote stays", "\"a\"b,c", ',', "ab\tc"},
        {"a quote never closed runs to the end", "\"a,b\nc", ',', "a,b c"},
        {"semicolons", "Concord;NH;03301", ';', "Concord\tNH\t03301"},
        {"tabs", "Concord\tNH\t\"03301\"", '\t', "Concord\tNH\t03301"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DelimitedRowsText(c.text, c.separator), c.rows) << c.name;
    }
    EXPECT_EQ(DelimiterFor("list.tsv", "a,b"), '\t');
    EXPECT_EQ(DelimiterFor("list.csv", "Name;City;\"x,y,z\"\na,b,c,d"), ';');
    EXPECT_EQ(DelimiterFor("list.csv", "Name,City;Town"), ',');
}

TEST(TablesTest, ASheetThatExpandsPastItsLimitIsRefusedAndTheOthersRead) {
    // Three cells of XML that claim a row a million times, then a sheet of one row.
    const std::string content =
        "<?xml version=\"1.0\"?><office:document-content "
        "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body>"
        "<office:spreadsheet><table:table table:name=\"Big\">"
        "<table:table-row table:number-rows-repeated=\"1000000\"><table:table-cell "
        "table:number-columns-repeated=\"16384\"><text:p>x</text:p></table:table-cell>"
        "</table:table-row></table:table><table:table table:name=\"Small\"><table:table-row>"
        "<table:table-cell><text:p>Concord</text:p></table:table-cell><table:table-cell>"
        "<text:p>NH</text:p></table:table-cell></table:table-row></table:table>"
        "</office:spreadsheet></office:body></office:document-content>";
    std::vector<std::string> read;
    std::vector<std::string> failures;
    OpenDocumentSheets(content, "book.ods", 1 << 20, [&](SheetText sheet) {
        (sheet.failure.empty() ? read : failures)
            .push_back(sheet.failure.empty() ? sheet.name + ": " + sheet.rows : sheet.failure);
    });
    EXPECT_EQ(read, std::vector<std::string>{"Small: Concord\tNH\n"});
    EXPECT_EQ(failures,
              std::vector<std::string>{
                  "book.ods!/Big: not read: the sheet expands to more than 1 MB of text"});
    // Read as a file, the sheet is a note and the next one is read.
    RecordingSink sink;
    LoadControl control;
    control.archive.entryBytes = 1 << 20;
    ReadDocumentBytes(
        "book.ods",
        test::MakeArchive({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                           {"content.xml", content}},
                          test::ArchiveFormat::Zip),
        sink, control);
    EXPECT_EQ(sink.names, std::vector<std::string>{"book.ods!/Small"});
    EXPECT_EQ(sink.notes, failures);
}

}  // namespace
}  // namespace tallistro
