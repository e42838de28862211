// Scans read by OCR: images and PDFs without a text layer give Tesseract's text with a note
// saying so; OCR turned off or missing leaves the notes of before, the missing package named
// once; a PDF's pages come out in order, a page that fails is noted; every program runs under
// the PDF limits and is killed on stop. Scripted stand-ins play the programs, and one test
// runs the real ones on an address rendered at test time.

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "ArchiveWriter.h"
#include "DocumentReader.h"
#include "FakeOcrPrograms.h"
#include "FakePdfConverter.h"
#include "FileRows.h"
#include "OcrPrograms.h"
#include "ScanFixtures.h"
#include "TempDir.h"

namespace tallistro {
namespace {

using test::FakeOcrPrograms;

// Collects what the reader hands over: names[i] and texts[i] belong to the same document, and
// notes are kept in the order they arrive.
class RecordingSink final : public DocumentSink {
public:
    void Text(const std::string& name, std::string text) override {
        names.push_back(name);
        texts.push_back(std::move(text));
    }
    // The whole LoadNote is kept, not just its message, so Said can show the contentLost and once
    // flags as well.
    void Note(LoadNote note) override { notes.push_back(std::move(note)); }
    std::vector<std::string> names;
    std::vector<std::string> texts;
    std::vector<LoadNote> notes;
};

// Only the ocr flag is set and every other LoadControl field keeps its default, so with no
// argument a test gets OCR turned on and nothing else changed.
LoadControl Ocr(bool on = true) {
    LoadControl control;
    control.ocr = on;
    return control;
}

// Each note as "message|lost|once", so a table row states all three at a glance.
std::vector<std::string> Said(const std::vector<LoadNote>& notes) {
    std::vector<std::string> said;
    for (const LoadNote& note : notes) {
        // A note without the once flag gets no third part, so "x|kept" and "x|kept|once" differ
        // only by that suffix.
        said.push_back(note.message + (note.contentLost ? "|lost" : "|kept") +
                       (note.once ? "|once" : ""));
    }
    return said;
}

// Every "NAME" is replaced, and each search starts again from the front. For example, "NAME: text
// read by OCR|kept" with name "/t/card.png" becomes "/t/card.png: text read by OCR|kept".
std::string Replaced(std::string text, const std::string& name) {
    for (std::size_t at; (at = text.find("NAME")) != std::string::npos;) {
        text.replace(at, 4, name);
    }
    return text;
}

// The scans of the table: an image of 108 bytes (binary, as an image's bytes are) and a
// one-page PDF of an image, each also alone in a zip (read from its bytes there, not from a
// file).
struct ScanFiles {
    test::TempDir dir;
    // The explicit length of 16 keeps the embedded NUL bytes, which the const char* constructor
    // would cut at the first NUL. Then 16 + 92 = 108 bytes, the count the expected label text
    // gives.
    std::string image = std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) + std::string(92, 'x');
    std::string pdf = test::ScannedPdf({test::GrayImage{}});
    // Writes the named document into dir and returns its path. The two zips hold the image or the
    // PDF under the entry name the cases use, and any other name gets the PDF unless it is
    // card.png.
    std::string Path(const std::string& document) const {
        if (document == "card.zip") {
            return dir.Write(document, test::MakeArchive({{"card.png", image}}));
        }
        if (document == "scan.zip") {
            return dir.Write(document, test::MakeArchive({{"scan.pdf", pdf}}));
        }
        return dir.Write(document, document == "card.png" ? image : pdf);
    }
};

TEST(ScanTextTest, ScansAreReadByOcrOrNotedAsBeforeAndAMissingPackageIsNamedOnce) {
    // Lines end in CR LF because the engine hands text over in that form. The image's label says
    // 108 bytes, its size, while a rendered page's label says 7 bytes.
    const std::string label = "Ann Quenby\r\n108 bytes\r\n12 Main Street\r\nConcord NH 03301\r\n";
    const std::string page = "Ann Quenby\r\n7 bytes\r\n12 Main Street\r\nConcord NH 03301\r\n";
    // NAME is replaced per case by the document's name, which for a zip entry is the archive path
    // joined to the entry.
    const std::string scanned = "NAME: no text in this PDF (a scanned image?)|kept";
    const std::string unread = "NAME: binary file, not read|kept";  // as before OCR
    const std::string noTesseract = std::string(kOcrReaderMissing) + "|kept|once";
    // The reader script swallows its input and prints only newlines, a space and a form feed, so
    // OCR yields no text at all.
    const std::string blank = "cat > /dev/null; printf '\\n \\n\\f'";
    struct Case {
        const char* name;
        const char* document;  // card.png, scan.pdf, or either alone in a zip
        const char* entry;     // the document's name in the zip, or ""
        // An empty script makes that program missing. This is how the "no Tesseract" and "no
        // pdftoppm" rows get the missing-package note.
        std::string reader;
        std::string renderer;
        bool ocr;
        std::string text;  // the one document's, or none
        std::vector<std::string> notes;
    };
    const Case cases[] = {
        {"an image is read by OCR, which the note says",
         "card.png",
         "",
         FakeOcrPrograms::kReadsALabel,
         FakeOcrPrograms::kRendersThePageNumber,
         true,
         label,
         {"NAME: text read by OCR|kept"}},
        {"an image entry is read from its bytes",
         "card.zip",
         "card.png",
         FakeOcrPrograms::kReadsALabel,
         "",
         true,
         label,
         {"NAME: text read by OCR|kept"}},
        {"a PDF without text is rendered and read",
         "scan.pdf",
         "",
         FakeOcrPrograms::kReadsALabel,
         FakeOcrPrograms::kRendersThePageNumber,
         true,
         page,
         {"NAME: text read by OCR|kept"}},
        {"a PDF entry without text is rendered from its bytes",
         "scan.zip",
         "scan.pdf",
         FakeOcrPrograms::kReadsALabel,
         FakeOcrPrograms::kRendersThePageNumber,
         true,
         page,
         {"NAME: text read by OCR|kept"}},
        {"OCR off: an image is noted, not read",
         "card.png",
         "",
         FakeOcrPrograms::kReadsALabel,
         FakeOcrPrograms::kRendersThePageNumber,
         false,
         "",
         {unread}},
        {"OCR off: a PDF without text keeps its note",
         "scan.pdf",
         "",
         FakeOcrPrograms::kReadsALabel,
         FakeOcrPrograms::kRendersThePageNumber,
         false,
         "",
         {scanned}},
        {"no Tesseract: an image is noted, the packages named once",
         "card.png",
         "",
         "",
         FakeOcrPrograms::kRendersThePageNumber,
         true,
         "",
         {unread, noTesseract}},
        {"no Tesseract: a PDF keeps its note, the packages named once",
         "scan.zip",
         "scan.pdf",
         "",
         FakeOcrPrograms::kRendersThePageNumber,
         true,
         "",
         {scanned, noTesseract}},
        {"no pdftoppm: a PDF keeps its note, its package named once",
         "scan.pdf",
         "",
         FakeOcrPrograms::kReadsALabel,
         "",
         true,
         "",
         {scanned, std::string(kPageRendererMissing) + "|kept|once"}},
        {"OCR finds nothing in a PDF: its note as before",
         "scan.pdf",
         "",
         blank,
         FakeOcrPrograms::kRendersThePageNumber,
         true,
         "",
         {scanned}},
        {"OCR finds nothing in an image",
         "card.png",
         "",
         blank,
         "",
         true,
         "",
         {"NAME: no text found in this image|kept"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own fake programs and a fresh temporary directory, so no output or
        // files carry over to the next row. The fake lives until the end of the iteration, past
        // ReadDocument.
        const FakeOcrPrograms fake(c.reader, c.renderer);
        const ScanFiles files;
        const std::string path = files.Path(c.document);
        // A document inside a zip is named path + "!/" + entry, for example
        // ".../scan.zip!/scan.pdf", and notes and texts use that name.
        const std::string name = *c.entry != '\0' ? path + "!/" + c.entry : path;
        RecordingSink sink;
        ReadDocument(path, sink, Ocr(c.ocr));
        std::vector<std::string> notes;
        for (const std::string& note : c.notes) {
            notes.push_back(Replaced(note, name));
        }
        EXPECT_EQ(Said(sink.notes), notes);
        // A row with empty text expects no document text at all, not one empty text.
        if (c.text.empty()) {
            EXPECT_TRUE(sink.texts.empty());
        } else {
            EXPECT_EQ(sink.names, std::vector<std::string>{name});
            EXPECT_EQ(sink.texts, std::vector<std::string>{c.text});
        }
    }
}

TEST(ScanTextTest, APdfsPagesComeOutInOrderAndAPageThatFailsIsNoted) {
    const test::TempDir dir;
    const std::string pdf =
        dir.Write("scan.pdf", test::ScannedPdf(std::vector<test::GrayImage>(5)));
    // The renderer swallows its input and, when its fifth argument equals the page number put in
    // for NAME, writes a reason to stderr and exits with status 3. For every other page it prints
    // "page N".
    const std::string failsOn =
        "cat > /dev/null; [ \"$5\" = NAME ] && { echo 'no such page' >&2; "
        "exit 3; }; echo \"page $5\"";
    struct Case {
        const char* name;
        std::string renderer;
        std::string text;
        std::vector<std::string> notes;
        std::string error;
    };
    const Case cases[] = {
        {"every page, in order",
         FakeOcrPrograms::kRendersThePageNumber,
         "page 1\r\npage 2\r\npage 3\r\npage 4\r\npage 5\r\n",
         {pdf + ": text read by OCR|kept"},
         ""},
        {"page 2 fails: noted as content lost, the others read",
         Replaced(failsOn, "2"),
         "page 1\r\npage 3\r\npage 4\r\npage 5\r\n",
         {pdf + ": text read by OCR|kept",
          pdf + ": page 2: pdftoppm failed (exit status 3): no such page|lost"},
         ""},
        {"every page fails: the PDF fails with its first page's reason",
         "cat > /dev/null; echo 'cannot render' >&2; exit 1",
         "",
         {},
         pdf + ": page 1: pdftoppm failed (exit status 1): cannot render"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reader turns each rendered page into its own text, so the read text shows which
        // pages were rendered and in what order.
        const FakeOcrPrograms fake(FakeOcrPrograms::kReadsTheImageAsText, c.renderer);
        std::string text;
        // ReadInputFile reports notes and failure in the outcome rather than through a sink. The
        // callback appends each document's text, so pages join in the order they arrive.
        const FileOutcome outcome = ReadInputFile(
            pdf, [&](const std::string&, std::string read) { text += read; }, Ocr());
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(Said(outcome.notes), c.notes);
        EXPECT_EQ(outcome.error, c.error);
    }
}

pid_t WaitForPid(const std::string& file) {
    // Polls up to 1000 times at 10 ms each, about 10 s, and returns 0 if no positive number ever
    // appears.
    for (int tries = 0; tries < 1000; ++tries) {  // the child writes it as it starts
        std::ifstream in(file);
        long pid = 0;
        if (in >> pid && pid > 0) {
            return static_cast<pid_t>(pid);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
}

TEST(ScanTextTest, EachProgramRunsUnderThePdfLimitsAndIsKilledOnStop) {
    const test::TempDir dir;
    // The content does not matter because the fake reader never looks at its input.
    const std::string image = dir.Write("card.png", "image");  // what it holds is the fake's

    // The memory limit is the PDF converter's; Tesseract runs on one thread, as pages fill the
    // cores already.
    {
        // The reader prints its own virtual-memory limit and the OMP_THREAD_LIMIT it was given,
        // which shows which limits were applied to it.
        const FakeOcrPrograms fake(
            "printf 'limit %s threads %s\\n\\f' \"$(ulimit -v)\" "
            "\"$OMP_THREAD_LIMIT\"",
            "");
        LoadControl control = Ocr();
        // 1 << 30 bytes is 1073741824, and ulimit -v reports kilobytes, so the expected text says
        // 1073741824 / 1024 = 1048576.
        control.pdf.memoryBytes = std::uint64_t{1} << 30;
        RecordingSink sink;
        ReadDocument(image, sink, control);
        EXPECT_EQ(sink.texts, std::vector<std::string>{"limit 1048576 threads 1\r\n"});
    }
    // Writes its shell's pid to pid.tmp and renames that to pid, so WaitForPid never reads half a
    // number. exec replaces the shell with sleep, so that pid is the very process that must be
    // killed.
    const std::string waits =
        "echo $$ > \"$(dirname \"$0\")/pid.tmp\"; "
        "mv \"$(dirname \"$0\")/pid.tmp\" \"$(dirname \"$0\")/pid\"; "
        "exec sleep 30";
    // Over its time: killed, and the file named.
    {
        const FakeOcrPrograms fake(waits, "");
        LoadControl control = Ocr();
        // The message shows whole seconds, so 300 ms appears as "0 s" in the expected error.
        control.pdf.time = std::chrono::milliseconds(300);
        const FileOutcome outcome = ReadInputFile(
            image, [](const std::string&, std::string) {}, control);
        EXPECT_EQ(outcome.error, image + ": the conversion took longer than 0 s and was stopped");
        // The pid file stays after the load returns, so the pid can still be read here to check
        // that the process is gone.
        EXPECT_TRUE(test::ProcessGone(WaitForPid(fake.Bin() + "/pid")));
    }
    // Stopped: killed at once, a page of a PDF as an image.
    for (const bool pdf : {false, true}) {
        SCOPED_TRACE(pdf ? "a PDF's page" : "an image");
        const FakeOcrPrograms fake(waits, FakeOcrPrograms::kRendersThePageNumber);
        const std::string path =
            pdf ? dir.Write("scan.pdf", test::ScannedPdf({test::GrayImage{}})) : image;
        // The loader sees the flag through a pointer. The flag outlives the async task because the
        // task is waited for before the iteration ends.
        std::atomic<bool> cancel{false};
        LoadControl control = Ocr();
        control.cancel = &cancel;
        // The load runs on another thread so this thread can set the flag while the load is
        // blocked on the child program.
        auto load = std::async(std::launch::async, [&] {
            return ReadInputFile(
                path, [](const std::string&, std::string) {}, control);
        });
        // Waiting for the pid makes sure the cancel arrives while the program is running, not
        // before it started.
        const pid_t child = WaitForPid(fake.Bin() + "/pid");
        ASSERT_GT(child, 0);
        cancel = true;
        // The child would sleep 30 s, so being ready within 10 s shows it was killed at the cancel
        // and not waited out.
        ASSERT_EQ(load.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        EXPECT_TRUE(load.get().cancelled);
        EXPECT_TRUE(test::ProcessGone(child));
    }
}

// Runs a shell command line of the test's own (paths inside a TempDir: no quoting needed).
bool RunShell(const std::string& command) {
    // Any nonzero status from std::system, whether the command failed or could not run, counts as
    // false.
    return std::system(command.c_str()) == 0;
}

TEST(ScanTextTest, TesseractReadsAnAddressRenderedAsAnImageAndAsAScannedPdf) {
    const OcrPrograms installed = FindOcrPrograms();
    // The test needs both real programs; without either one it is skipped rather than failed.
    if (installed.reader.empty() || installed.renderer.empty()) {
        GTEST_SKIP() << "tesseract-ocr and poppler-utils are needed";
    }
    const test::TempDir dir;
    const std::string typeset = dir.Write(
        "typeset.pdf", test::TextPdf({"Ann Quenby", "12 Main Street", "Concord NH 03301"}, 24));
    const std::string root = (dir.path() / "scan").string();
    // With -singlefile, pdftoppm writes root.png for the first page and adds no page number to the
    // name.
    ASSERT_TRUE(RunShell("pdftoppm -r 150 -gray -png -singlefile " + typeset + " " + root));
    // Without -png, a gray render is written as root.pgm, which ReadPgm turns into the pixels for
    // the scanned PDF.
    ASSERT_TRUE(RunShell("pdftoppm -r 150 -gray -singlefile " + typeset + " " + root));
    const test::GrayImage pixels = test::ReadPgm(test::ReadAll(root + ".pgm"));
    // At 150 pixels per inch, a width of 1275 pixels means a page 8.5 inches wide.
    ASSERT_EQ(pixels.width, 1275);
    // The PDF built from these pixels has no text layer, so its address can only come back through
    // rendering and OCR.
    const std::string pdf = dir.Write("scan.pdf", test::ScannedPdf({pixels}));

    for (const std::string& path : {root + ".png", pdf}) {
        SCOPED_TRACE(path);
        RecordingSink sink;
        ReadDocument(path, sink, Ocr());
        ASSERT_EQ(sink.texts.size(), 1u);
        // Only the street and city lines must appear together in this order; the rest of the OCR
        // text is not checked.
        EXPECT_NE(sink.texts[0].find("12 Main Street\r\nConcord NH 03301\r\n"), std::string::npos)
            << sink.texts[0];
        EXPECT_EQ(Said(sink.notes), std::vector<std::string>{path + ": text read by OCR|kept"});
    }
}

}  // namespace
}  // namespace tallistro
