// tallistro-extract: rows on stdout in input order, errors on stderr, exit codes.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "ArchiveWriter.h"
#include "CommandRun.h"
#include "ExtractCommand.h"
#include "FakeOcrPrograms.h"
#include "FakePdfConverter.h"
#include "ProgramVersion.h"
#include "TempDir.h"

namespace tallistro {
namespace {

using Outcome = test::CommandOutcome;
using test::RunCommand;

const char kList[] =
    "John Smith\r\n12 Main St\r\nConcord NH 03301\r\n\r\nJane Doe\r\nPO Box 5\r\nAlbany NY 12207";

// Each case runs the command on a plain text file and an HTML page given in that order, so every
// expected string holds the rows of the first file before those of the second.
TEST(ExtractCommandTest, PrintsTheRowsOfEachModeInInputOrder) {
    test::TempDir dir;
    const std::string first = dir.Write("first.txt", kList);
    const std::string second = dir.Write("second.htm", "<p>Ann Lee<br>Dover DE 19901</p>");
    struct Case {
        std::vector<std::string> options;
        std::string rows;
    };
    // Traced from the expected strings: with no options each state line comes with the one line
    // above it, so "Concord NH 03301" brings "12 Main St"; --mode 1 keeps the state line alone;
    // --mode=3 keeps two lines above; an --above of -5 with --below 0, and mode 5 with --above 3,
    // both give the state line alone. Every group ends with an empty line, CRLF input comes out as
    // LF, and the page's <br> splits "Ann Lee" from "Dover DE 19901".
    const Case cases[] = {
        {{},
         "12 Main St\nConcord NH 03301\n\nPO Box 5\nAlbany NY 12207\n\nAnn Lee\nDover DE "
         "19901\n\n"},
        {{"--mode", "1"}, "Concord NH 03301\n\nAlbany NY 12207\n\nDover DE 19901\n\n"},
        {{"--mode=3"},
         "John Smith\n12 Main St\nConcord NH 03301\n\nJane Doe\nPO Box 5\nAlbany NY 12207\n\nAnn "
         "Lee\nDover DE 19901\n\n"},
        {{"--above=-5", "--below", "0"},
         "Concord NH 03301\n\nAlbany NY 12207\n\nDover DE 19901\n\n"},
        {{"--mode", "5", "--above", "3"},
         "Concord NH 03301\n\nAlbany NY 12207\n\nDover DE 19901\n\n"},
    };
    for (const Case& c : cases) {
        // Paths go after the options, so each option form is parsed before any file is named.
        std::vector<std::string> args = c.options;
        args.push_back(first);
        args.push_back(second);
        const Outcome outcome = RunCommand(args);
        EXPECT_EQ(outcome.status, 0);
        // Printing the options shows which case failed, since the loop alone would not say.
        EXPECT_EQ(outcome.out, c.rows) << testing::PrintToString(c.options);
        EXPECT_EQ(outcome.err, "");
    }
}

// Two hundred files named one by one, then a folder: the rows must follow the order of the
// arguments, and inside the folder the order of names, with the subfolder's file after a.txt and
// b.txt.
TEST(ExtractCommandTest, KeepsInputOrderAcrossManyFilesAndFolders) {
    test::TempDir dir;
    std::string expected;
    std::vector<std::string> args = {"--mode", "1"};
    // For i = 7 the file f7.txt holds "x" and then "Town7 NH 07"; in mode 1 only that second line
    // is a row.
    for (int i = 0; i < 200; ++i) {
        const std::string number = std::to_string(i);
        std::string line = "Town";
        line.append(number).append(" NH 0").append(number);
        std::string name = "f";
        name.append(number).append(".txt");
        std::string content = "x\n";
        content.append(line).append("\n");
        args.push_back(dir.Write(name, content));
        expected.append(line).append("\n\n");
    }
    // b.txt is written before a.txt, so the expected A-before-B order comes from sorting the
    // names, not from the order of creation.
    dir.Write("tree/b.txt", "B OR 2\n");
    dir.Write("tree/a.txt", "A OR 1\n");
    // Left out by --ext txt, so "C OR 3" never appears in the expected rows.
    dir.Write("tree/a.csv", "C OR 3\n");
    dir.Write("tree/sub/c.txt", "D OR 4\n");
    args.push_back((dir.path() / "tree").string());
    expected += "A OR 1\n\nB OR 2\n\nD OR 4\n\n";
    // Put in front of the other arguments, so the option also stands before the mode options.
    args.insert(args.begin(), {"--ext", "txt"});
    const Outcome outcome = RunCommand(args);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, expected);
}

// Three spellings of the same choice, "*.txt,.csv" in one value, --ext given twice, and the "="
// form with "*.TXT": each must pick a.txt, b.CSV and sub/d.txt and leave c.htm out, so the leading
// "*" or "." is dropped and case is ignored.
TEST(ExtractCommandTest, AFolderIsReadForEveryExtensionGiven) {
    test::TempDir dir;
    dir.Write("tree/a.txt", "A OR 1\n");
    dir.Write("tree/b.CSV", "B OR 2\n");
    dir.Write("tree/c.htm", "C OR 3\n");
    dir.Write("tree/sub/d.txt", "D OR 4\n");
    const std::string tree = (dir.path() / "tree").string();
    for (const std::vector<std::string>& extensions :
         {std::vector<std::string>{"--ext", "*.txt,.csv"},
          {"--ext", "txt", "--ext", "csv"},
          {"--ext=.csv", "--ext=*.TXT"}}) {
        std::vector<std::string> args = extensions;
        args.insert(args.end(), {"--mode", "1", tree});
        const Outcome outcome = RunCommand(args);
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.out, "A OR 1\n\nB OR 2\n\nD OR 4\n\n") << testing::PrintToString(args);
    }
}

// The missing file comes first: its error goes to stderr with the system's error text, the good
// file after it is still read, and the exit status becomes 1.
TEST(ExtractCommandTest, ReportsUnreadableFilesAndGoesOn) {
    test::TempDir dir;
    const std::string good = dir.Write("good.txt", "Reno NV 89501");
    const std::string missing = (dir.path() / "missing.txt").string();
    const Outcome outcome = RunCommand({"--mode", "1", missing, good});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, "Reno NV 89501\n\n");
    EXPECT_EQ(outcome.err, "tallistro-extract: " + missing + ": No such file or directory\n");
}

TEST(ExtractCommandTest, ReadsDocumentsAndArchivesAndSaysWhatItCouldNotRead) {
    const std::string fixtures = TALLISTRO_DOCUMENT_FIXTURES;
    const std::string zip = fixtures + "/letters.zip";
    const std::string scanned = fixtures + "/scanned.pdf";
    // The zip's documents give the rows of the same texts read as files, in the zip's order.
    const Outcome texts = RunCommand(
        {"--mode", "8", fixtures + "/page.html", fixtures + "/labels.txt", fixtures + "/note.txt"});
    // The unreadable scanned PDF is given after the zip, so its message is the only one expected
    // on stderr.
    const Outcome archive = RunCommand({"--mode", "8", zip, scanned});
    EXPECT_EQ(archive.status, 0);  // a PDF without text is read: there is just nothing in it
    EXPECT_EQ(archive.out, texts.out);
    // Checks that the texts did give rows, so the equality above cannot pass on two empty outputs.
    EXPECT_NE(texts.out.find("Concord NH 03301"), std::string::npos);
    EXPECT_EQ(archive.err,
              "tallistro-extract: " + scanned + ": no text in this PDF (a scanned image?)\n");

    // Without the converter, every PDF is skipped and that is said once.
    Outcome missing;
    {
        // An empty converter exists only inside this block, so the later assertions in other tests
        // see the normal setup again.
        const test::FakePdfConverter none("");
        missing = RunCommand({fixtures + "/labels.pdf", zip, fixtures + "/note.txt"});
    }
    // Status 1 here, against 0 for the PDF without text: a PDF that cannot be opened at all counts
    // as a failure.
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err,
              "tallistro-extract: PDF files cannot be read: the converter tallistro-pdf is missing "
              "from the program's folder (install the program again)\n");
    EXPECT_NE(missing.out.find("Boise ID 83702"), std::string::npos);  // the rest is still read
}

// Scans are read by OCR unless --no-ocr says not to; without Tesseract the packages are named
// once however many scans there are. None of it changes the exit status: nothing was read
// before OCR either.
TEST(ExtractCommandTest, ScansAreReadByOcrUnlessToldNotToAndAMissingOcrIsSaidOnce) {
    test::TempDir dir;
    // The length 16 is given so the embedded zero bytes are kept; built from the literal alone the
    // string would end at the first zero byte.
    const std::string image("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    const std::string card = dir.Write("card.png", image);
    const std::string fax = dir.Write("fax.tif", image);
    // What the fake reader gives for each scan; one block per image, so two images give it twice.
    const std::string rows = "Ann Quenby\n16 bytes\n12 Main Street\nConcord NH 03301\n\n";
    struct Case {
        const char* name;
        std::string reader;
        std::vector<std::string> options;
        std::string out;
        std::string err;
    };
    // With OCR each scan is read and noted as read by OCR; with --no-ocr each is a binary file not
    // read; with no Tesseract the message naming the packages comes once, after the first scan's
    // message and before the second's.
    const Case cases[] = {
        {"read by OCR",
         test::FakeOcrPrograms::kReadsALabel,
         {},
         rows + rows,
         "tallistro-extract: " + card + ": text read by OCR\ntallistro-extract: " + fax +
             ": text read by OCR\n"},
        {"--no-ocr",
         test::FakeOcrPrograms::kReadsALabel,
         {"--no-ocr"},
         "",
         "tallistro-extract: " + card + ": binary file, not read\ntallistro-extract: " + fax +
             ": binary file, not read\n"},
        {"no Tesseract",
         "",
         {},
         "",
         "tallistro-extract: " + card +
             ": binary file, not read\ntallistro-extract: scans cannot be read: the OCR "
             "program Tesseract is not installed (install the packages tesseract-ocr "
             "tesseract-ocr-eng)\ntallistro-extract: " +
             fax + ": binary file, not read\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty reader gives the case where Tesseract is not installed.
        const test::FakeOcrPrograms fake(c.reader, "");
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {"--mode", "8", card, fax});
        const Outcome outcome = RunCommand(args);
        // All three cases exit with 0, as the comment above the test says.
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.out, c.out);
        EXPECT_EQ(outcome.err, c.err);
    }
}

// Each argument list is a usage error: nothing at all, a mode of 10, a mode that is not a number,
// a fractional --above, --below with no value, an unknown option, an --above too large, an empty
// --ext and an extension with a wildcard other than a leading "*.".
TEST(ExtractCommandTest, UsageErrorsExitWithTwo) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{},
                                                 {"--mode", "10", "x"},
                                                 {"--mode", "a", "x"},
                                                 {"--above", "1.5", "x"},
                                                 {"--below"},
                                                 {"--bogus", "x"},
                                                 {"--above", "99999999999", "x"},
                                                 {"--ext=", "x"},
                                                 {"--ext", "*.p?f", "x"}}) {
        const Outcome outcome = RunCommand(args);
        EXPECT_EQ(outcome.status, 2) << testing::PrintToString(args);
        EXPECT_EQ(outcome.out, "");
        // Every usage error points at --help on stderr.
        EXPECT_NE(outcome.err.find("Try 'tallistro-extract --help'"), std::string::npos);
    }
}

// Mode 9 written to a text file and a workbook at once, so nothing may reach stdout.
TEST(ExtractCommandTest, WritesTheTextFileAndTheWorkbookInsteadOfStdout) {
    test::TempDir dir;
    const std::string list = dir.Write("list.txt", kList);
    const std::string text = (dir.path() / "out.txt").string();
    const std::string workbook = (dir.path() / "out.xlsx").string();
    const Outcome outcome =
        RunCommand({"--mode", "9", "--output", text, "--xlsx=" + workbook, list});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, "") << "stdout stays free";
    // Each cell is padded to 16 characters, the length of "Concord NH 03301", the widest value,
    // then a tab and CRLF; "Results" heads the column and a row of spaces separates the groups.
    EXPECT_EQ(test::ReadAll(text),
              "Results         \t\r\n12 Main St      \t\r\nConcord NH 03301\t\r\n"
              "                \t\r\nPO Box 5        \t\r\nAlbany NY 12207 \t\r\n"
              "                \t\r\n");
    // An xlsx workbook is a zip container, so its first two bytes are "PK".
    EXPECT_EQ(test::ReadAll(workbook).substr(0, 2), "PK");

    // The output's folder does not exist, so opening it fails with the system's message and status
    // 1.
    const std::string nowhere = (dir.path() / "no-folder" / "out.txt").string();
    const Outcome failed = RunCommand({"--output", nowhere, list});
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.err, "tallistro-extract: " + nowhere + ": No such file or directory\n");
}

TEST(ExtractCommandTest, HelpListsEveryMode) {
    const Outcome outcome = RunCommand({"--help"});
    EXPECT_EQ(outcome.status, 0);
    // The help must reach the last mode, 9, with its full description.
    EXPECT_NE(
        outcome.out.find("9  Extract state abbreviation line and 1 line above and 1 line below"),
        std::string::npos);
    EXPECT_NE(outcome.out.find("Exit status"), std::string::npos);
    EXPECT_NE(outcome.out.find("--version"), std::string::npos);
}

TEST(ExtractCommandTest, VersionPrintsTheProjectVersionAndReadsNothing) {
    // --version wins over paths, as with the usual tools: nothing is read, nothing fails.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--version"}, {"--version", "/no/such/file"}}) {
        SCOPED_TRACE(testing::PrintToString(args));
        const Outcome outcome = RunCommand(args);
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.out, std::string("tallistro-extract ") + kProgramVersion + "\n");
        EXPECT_EQ(outcome.err, "");
    }
    // An empty version would still pass the output check above, so it is ruled out here.
    EXPECT_STRNE(kProgramVersion, "") << "configured from the project's version";
}

TEST(ExtractCommandTest, OptionsAfterDoubleDashArePaths) {
    test::TempDir dir;
    // A file literally named "--mode", found through the working directory set below.
    dir.Write("--mode", "Reno NV 89501");
    const std::string folder = dir.path().string();
    ASSERT_EQ(::chdir(folder.c_str()), 0);
    // The first "--mode" is an option; after "--" the same word is taken as the file's name.
    const Outcome outcome = RunCommand({"--mode", "1", "--", "--mode"});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, "Reno NV 89501\n\n");
}

TEST(ExtractCommandTest, AFailedOutputEndsWithAnErrorAndStatusOne) {
    test::TempDir dir;
    std::string many;
    // Each line is 14 bytes, so 20000 lines make 280000 bytes, and many.substr(0, 200 * 14) below
    // cuts exactly 200 whole lines.
    for (int i = 0; i < 20000; ++i) {
        many += "Town NH 03301\n";
    }
    const std::string list = dir.Write("many.txt", many);
    // A few lines whose rows outgrow what a worker gathers, so they are streamed.
    std::string wide;
    for (int i = 0; i < 700; ++i) {
        wide += "Place NH 03301\n";
    }
    const std::string streamed = dir.Write("wide.txt", wide);
    // Read in its turn, so its entries' rows are written as they are read: more than a
    // megabyte, so they are read ahead too.
    std::string prose;
    // Each prose line is 42 bytes, so 1500 of them make 63000; an entry holds two proses and 2800
    // bytes of addresses, 128800 bytes in all, and 20 entries come to about 2.6 MB.
    for (int i = 0; i < 1500; ++i) {
        prose += "and so the minutes of the meeting went on\n";
    }
    std::vector<std::pair<std::string, std::string>> entries;
    for (int i = 0; i < 20; ++i) {
        entries.emplace_back("e" + std::to_string(i) + ".txt",
                             prose + many.substr(0, 200 * 14) + prose);
    }
    const std::string archive = dir.Write("many.zip", test::MakeArchive(entries));
    struct Case {
        const char* name;
        std::vector<std::string> args;
    };
    // Plain rows, streamed rows, an archive's rows, an archive's JSONL records and the help text
    // each must meet the write failure and report it.
    const Case cases[] = {
        {"rows", {list}},
        {"rows streamed", {"--above", "100000", streamed, list}},
        {"an archive's rows", {archive, list}},
        {"an archive's records", {"--format", "jsonl", "--unique", archive}},
        {"help", {"--help"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // On Linux every write to /dev/full fails with "No space left on device".
        std::FILE* full = std::fopen("/dev/full", "w");
        ASSERT_NE(full, nullptr);
        std::FILE* err = std::tmpfile();
        // Called directly with the two streams instead of through RunCommand, so stdout can be the
        // full device and stderr a temporary file.
        const int status = RunExtractCommand(c.args, full, err);
        std::fclose(full);
        EXPECT_EQ(status, 1);
        // The failure is reported exactly once, with nothing else on stderr.
        EXPECT_EQ(test::DrainAndClose(err),
                  "tallistro-extract: cannot write the output: No space left on device\n");
    }
}

TEST(ExtractCommandTest, StreamsRowsThatOutgrowTheInput) {
    test::TempDir dir;
    std::string text;
    std::string expected;
    std::string above;
    // With --above 100000 each row holds every earlier line too, so the rows grow as the square of
    // the count: row 3 is Place0, Place1, Place2 and Place3.
    for (int i = 0; i < 700; ++i) {
        const std::string line = "Place" + std::to_string(i) + " NH 03301";
        text += line + "\r\n";
        expected += above + line + "\n\n";
        above += line + "\n";
    }
    // About 245000 lines of roughly 18 bytes pass 4 MiB, more than a worker gathers, so the rows
    // must be streamed.
    ASSERT_GT(expected.size(), std::size_t{4} << 20)
        << "the rows must exceed what a worker gathers";
    const std::string file = dir.Write("wide.txt", text);
    const std::string small = dir.Write("small.txt", "Reno NV 89501");
    // The small file before and after the wide one checks that streaming keeps the order of the
    // three inputs.
    const Outcome outcome = RunCommand({"--above", "100000", "--below", "0", small, file, small});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_TRUE(outcome.out == "Reno NV 89501\n\n" + expected + "Reno NV 89501\n\n")
        << "rows in order, none lost";
}

// A text of about 64 KB, mostly prose, whose addresses name entry `i`.
std::string EntryText(int i) {
    std::string text;
    // Blocks are added until the text reaches 64 KiB; the ZIP code is 0 followed by 3000 + k %
    // 900, so k = 5 gives "Concord NH 03005" and the codes repeat after 900 blocks.
    for (int k = 0; text.size() < (64u << 10); ++k) {
        text += "Member " + std::to_string(i) + "-" + std::to_string(k) + "\r\n" +
                std::to_string(k) + " Main St\r\nConcord NH 0" + std::to_string(3000 + k % 900) +
                "\r\n\r\n";
        // Forty prose lines per block keep the addresses sparse among the text.
        for (int line = 0; line < 40; ++line) {
            text += "and so the minutes of the meeting went on\r\n";
        }
    }
    return text;
}

// The entries of a zip are read, converted and scanned on worker threads ahead of their
// turn; the output must be what the same entries give from a tar.gz, which is read one entry
// after the other, in every output form.
TEST(ExtractCommandTest, ZipEntriesReadAheadGiveTheOutputOfTheSameEntriesReadInTurn) {
    // The stand-in converter gives the PDF's bytes as its text.
    test::FakePdfConverter converter("cat");
    using Entries = std::vector<std::pair<std::string, std::string>>;
    Entries texts;
    for (int i = 0; i < 24; ++i) {
        texts.emplace_back("list/e" + std::to_string(100 + i) + ".txt", EntryText(i));
    }
    // Positions count the entries inserted before them, so the nested zip lands at index 5 after
    // the resource copy at index 2.
    Entries mixed(texts.begin(), texts.begin() + 16);
    mixed.insert(mixed.begin() + 2, {"__MACOSX/list/._e101.txt", "resource fork"});
    mixed.insert(mixed.begin() + 5, {"inner.zip", test::MakeArchive({{"note.txt", kList}})});
    mixed.insert(mixed.begin() + 7, {"page.html", "<p>Ann Lee<br>Dover DE 19901</p>"});
    mixed.insert(mixed.begin() + 9, {"empty.txt", ""});
    // Since the converter passes the bytes through, each PDF's text here is the string given for
    // it.
    const Entries pdfs = {{"a.txt", kList},
                          {"b.pdf", "Bo\nBoise ID 83702\n"},
                          {"c.pdf", "%PDF scanned"},
                          {"d.html", "<p>Cy<br>Dover DE 19901</p>"},
                          {"e.pdf", "Di\nReno NV 89501\n"}};
    std::string wideText;  // its rows outgrow what a worker gathers: scanned again on delivery
    for (int i = 0; i < 700; ++i) {
        wideText += "Place" + std::to_string(i) + " NH 03301\r\n";
    }
    Entries wide;  // more than a megabyte, so read ahead, but with one address an entry
    for (int i = 0; i < 20; ++i) {
        std::string filler;
        for (int k = 0; filler.size() < (64u << 10); ++k) {
            filler += "Filler " + std::to_string(i) + "-" + std::to_string(k) + "\r\n";
        }
        wide.emplace_back("f" + std::to_string(10 + i) + ".txt", filler + "Reno NV 89501\r\n");
    }
    // The wide entry comes second, so it is delivered among the entries read ahead.
    wide.insert(wide.begin() + 1, {"wide.txt", wideText});
    using Options = std::vector<std::string>;
    // Each case runs in every form: mode 8 text, CSV, unique JSONL records, and strict mode 3.
    const std::vector<Options> forms = {
        {"--mode", "8"},
        {"--format", "csv"},
        {"--unique", "--format", "jsonl"},
        {"--strict", "--mode", "3"},
    };
    struct Case {
        const char* name;
        Entries entries;
        std::vector<Options> forms;
    };
    const std::vector<Case> cases = {
        {"many text entries", texts, forms},
        {"a nested zip, a page, an empty entry and a resource copy", mixed, forms},
        {"PDFs (one without text) among a text and a page", pdfs, forms},
        {"an entry whose rows are scanned again on delivery",
         wide,
         {{"--above", "100000", "--below", "0"}, {"--above", "100000", "--format", "csv"}}},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both archives are rewritten for each case under the same names, so the paths in messages
        // stay the same from case to case.
        const std::string zip = dir.Write("list.zip", test::MakeArchive(c.entries));
        const std::string tgz =
            dir.Write("list.tgz", test::MakeArchive(c.entries, test::ArchiveFormat::TarGz));
        for (const Options& form : c.forms) {
            SCOPED_TRACE(testing::PrintToString(form));
            Options zipArgs = form;
            zipArgs.push_back(zip);
            Options tgzArgs = form;
            tgzArgs.push_back(tgz);
            const Outcome fromZip = RunCommand(zipArgs);
            Outcome inTurn = RunCommand(tgzArgs);
            // Messages and records naming the tar.gz are rewritten to name the zip, so the two
            // runs can be compared byte for byte.
            for (std::string* text : {&inTurn.out, &inTurn.err}) {
                for (std::size_t at = text->find(tgz); at != std::string::npos;
                     at = text->find(tgz, at + zip.size())) {
                    text->replace(at, tgz.size(), zip);
                }
            }
            EXPECT_EQ(fromZip.status, inTurn.status);
            // Guards against both runs giving almost nothing and matching by chance.
            EXPECT_GT(fromZip.out.size(), 100u);
            EXPECT_TRUE(fromZip.out == inTurn.out) << "the same output in the same order";
            EXPECT_EQ(fromZip.err, inTurn.err);
        }
    }
}

TEST(ExtractCommandTest, MessagesShowControlCharactersEscaped) {
    test::TempDir dir;
    // A name with an escape sequence, a newline and the byte 0xFF, none of which exists.
    const std::string forged = (dir.path() / "a\x1b[31mb\nc\xff").string();
    const Outcome outcome = RunCommand({forged});
    EXPECT_EQ(outcome.status, 1);
    // Control characters are shown as \e and \n and the byte 0xFF as \xFF, so a name cannot change
    // the terminal.
    EXPECT_EQ(outcome.err, "tallistro-extract: " + dir.path().string() +
                               "/a\\e[31mb\\nc\\xFF: No such file or directory\n");
    // The BEL byte that ends this sequence is shown as \x07.
    const Outcome usage = RunCommand({"--bogus\x1b]0;x\a"});
    EXPECT_EQ(usage.err.substr(0, usage.err.find('\n')),
              "tallistro-extract: unknown option --bogus\\e]0;x\\x07");
}

TEST(ExtractCommandTest, ReadsEveryNameAndReportsWhatItCannotRead) {
    test::TempDir dir;
    const std::string top = dir.MakeFolder("top");
    // Names that are not valid UTF-8 or that hold an escape must still be read.
    dir.Write("top/odd\xff.txt", "Reno NV 89501");
    dir.Write("top/esc\x1b[1m.txt", "Dover DE 19901");
    dir.Write("top/.hidden", "Hidden NH 03301");
    const std::string fifo = top + "/pipe.txt";
    // A FIFO, so reading it would wait for a writer that never comes.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_symlink("nowhere.txt", top + "/dangling.txt");
    std::filesystem::create_symlink("/proc", top + "/proc-link");

    const Outcome walked = RunCommand({"--mode", "1", top});
    EXPECT_EQ(walked.status, 1);
    // Sorted by bytes, "esc" comes before "odd"; the hidden file and the link to /proc give
    // neither rows nor messages.
    EXPECT_EQ(walked.out, "Dover DE 19901\n\nReno NV 89501\n\n") << "names of any bytes are read";
    // The dangling link and the FIFO each give one message, in name order, and status 1.
    EXPECT_EQ(walked.err, "tallistro-extract: " + top +
                              "/dangling.txt: not a regular file\n"
                              "tallistro-extract: " +
                              top + "/pipe.txt: not a regular file\n");

    // Given directly, files that never end are refused at once instead of waited on.
    const Outcome direct = RunCommand({fifo, "/proc/self/status", "/proc"});
    EXPECT_EQ(direct.status, 1);
    // Each named path gets its own message: the FIFO and /proc/self/status as not regular files,
    // /proc as a system folder.
    EXPECT_EQ(direct.err, "tallistro-extract: " + fifo +
                              ": not a regular file\n"
                              "tallistro-extract: /proc/self/status: not a regular file\n"
                              "tallistro-extract: /proc: a system folder, not read\n");
}

}  // namespace
}  // namespace tallistro
