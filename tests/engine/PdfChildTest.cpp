// The PDF converter, a process each thread starts once and keeps: killed when the load is
// stopped or runs out of time, held to its memory limit, its failures and its absence said
// plainly, started again for the PDF after one that ended it. A stand-in converter (a shell
// script speaking the converter's frames) plays the slow, failing or limited converter; the
// real one is held to pdftotext's text and to its reuse.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ArchiveWriter.h"
#include "ChildOutput.h"
#include "DocumentReader.h"
#include "FakePdfConverter.h"
#include "LoadControl.h"
#include "PdfConverter.h"
#include "PdfText.h"
#include "TempDir.h"

namespace tallistro {
namespace {

using test::FakePdfConverter;
using test::ProcessGone;

pid_t WaitForPid(const FakePdfConverter& fake) {
    for (int tries = 0; tries < 1000; ++tries) {  // the child writes it as it starts
        if (const pid_t pid = fake.ReadPid()) {
            return pid;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
}

TEST(PdfChildTest, StoppingTheLoadKillsTheChild) {
    FakePdfConverter fake(FakePdfConverter::kWaitsForEver);
    const std::string pdf = fake.Pdf();
    std::atomic<bool> cancel{false};
    LoadControl control;
    control.cancel = &cancel;
    auto load = std::async(std::launch::async, [&] { return PdfFileText(pdf, control); });
    const pid_t child = WaitForPid(fake);
    ASSERT_GT(child, 0);
    cancel = true;
    ASSERT_EQ(load.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_THROW(load.get(), LoadCancelled);
    EXPECT_TRUE(ProcessGone(child));  // killed and reaped, not left as a zombie
}

TEST(PdfChildTest, AChildOverItsTimeIsKilledAndTheFileNamed) {
    FakePdfConverter fake(FakePdfConverter::kWaitsForEver);
    const std::string pdf = fake.Pdf();
    LoadControl control;
    control.pdf.time = std::chrono::milliseconds(300);
    try {
        PdfFileText(pdf, control);
        FAIL() << "no error";
    } catch (const LoadError& error) {
        EXPECT_EQ(std::string(error.what()),
                  pdf + ": the conversion took longer than 0 s and was stopped");
    }
    EXPECT_TRUE(ProcessGone(WaitForPid(fake)));
}

TEST(PdfChildTest, TheChildRunsUnderTheMemoryLimitWithTheFileOnItsInput) {
    // Prints the address-space limit (in KiB) and its arguments, and copies its input.
    // No arguments: no path reaches the converter, only the PDF's bytes.
    FakePdfConverter fake("ulimit -v; echo \"$@\"; cat");
    const std::string pdf = fake.Pdf();
    LoadControl control;
    control.pdf.memoryBytes = std::uint64_t{512} << 20;
    EXPECT_EQ(PdfFileText(pdf, control), "524288\r\n\r\n%PDF-1.4\r\n");
}

TEST(PdfChildTest, FailuresQuoteTheConverterAndAMissingConverterIsSaidOnce) {
    {
        FakePdfConverter fake(
            "echo 'Syntax Warning: odd' >&2; echo \"Syntax Error: Couldn't find trailer\" >&2; "
            "exit 1");
        const std::string pdf = fake.Pdf();
        try {
            PdfFileText(pdf, {});
            FAIL() << "no error";
        } catch (const LoadError& error) {
            EXPECT_EQ(
                std::string(error.what()),
                pdf +
                    ": tallistro-pdf failed (exit status 1): Syntax Error: Couldn't find trailer");
        }
    }
    test::TempDir empty;
    FakePdfConverter none("");
    const std::string pdf = empty.Write("a.pdf", "%PDF");
    EXPECT_THROW(PdfFileText(pdf, {}), ToolMissing);
    // Inside an archive: one note per PDF entry, each marked to be said once.
    class Notes final : public DocumentSink {
    public:
        void Text(const std::string&, std::string) override {}
        void Note(LoadNote note) override { notes.push_back(std::move(note)); }
        std::vector<LoadNote> notes;
    } sink;
    ReadDocument(empty.Write("two.zip", test::MakeArchive({{"a.pdf", "%PDF"}, {"b.pdf", "%PDF"}})),
                 sink, {});
    ASSERT_EQ(sink.notes.size(), 2u);
    EXPECT_EQ(sink.notes[0].message, kPdfToolMissing);
    EXPECT_TRUE(sink.notes[0].once);
}

// The PDFs of a zip are converted ahead of their turn on worker threads, one converter per
// core: two stand-in converters must find each other running (each waits up to 10 s for
// the other to start).
TEST(PdfChildTest, PdfsInAZipAreConvertedAtTheSameTime) {
    if (std::thread::hardware_concurrency() < 2) {
        GTEST_SKIP() << "one core: entries are read one at a time";
    }
    FakePdfConverter fake(
        "bin=\"$(dirname \"$0\")\"; touch \"$bin/started.$$\"; n=0; "
        "while [ \"$(ls \"$bin\" | grep -c '^started')\" -lt 2 ] && [ $n -lt 1000 ]; do "
        "sleep 0.01; n=$((n + 1)); done; "
        "if [ $n -lt 1000 ]; then echo together; else echo alone; fi");
    test::TempDir dir;
    const std::string zip =
        dir.Write("two.zip", test::MakeArchive({{"a.pdf", "%PDF"}, {"b.pdf", "%PDF"}}));
    class Texts final : public DocumentSink {
    public:
        void Text(const std::string& name, std::string text) override {
            texts.push_back(name + ": " + text);
        }
        void Note(LoadNote note) override { texts.push_back(note.message); }
        std::vector<std::string> texts;
    } sink;
    ReadDocument(zip, sink, {});
    EXPECT_EQ(sink.texts, (std::vector<std::string>{zip + "!/a.pdf: together\r\n",
                                                    zip + "!/b.pdf: together\r\n"}));
}

// A PDF entry converted ahead of its turn is a child like any other: a stopped load kills it,
// and so does an archive that stops before the entry's turn (here an archive inside it holds
// more entries than the outer one may), rather than waiting for the conversion to end.
TEST(PdfChildTest, AConversionAheadOfItsTurnIsKilledWhenTheReadingStops) {
    if (std::thread::hardware_concurrency() < 2) {
        GTEST_SKIP() << "one core: entries are read one at a time";
    }
    // Writes its pid, then waits far longer than any test runs.
    FakePdfConverter fake(
        "echo $$ > \"$(dirname \"$0\")/pid.tmp\"; "
        "mv \"$(dirname \"$0\")/pid.tmp\" \"$(dirname \"$0\")/pid\"; exec sleep 600");
    test::TempDir dir;
    // Holds up the first entry's turn until the converter of the PDF behind it has started.
    class WaitingSink final : public DocumentSink {
    public:
        explicit WaitingSink(const FakePdfConverter& converter) : m_converter(converter) {}
        void Text(const std::string& name, std::string) override {
            if (names.empty()) {
                child = WaitForPid(m_converter);
            }
            names.push_back(name);
        }
        void Note(LoadNote note) override { notes.push_back(note.message); }
        std::vector<std::string> names;
        std::vector<std::string> notes;
        pid_t child = 0;

    private:
        const FakePdfConverter& m_converter;
    };

    const std::string inner =
        test::MakeArchive({{"x.txt", "Reno NV 89501"}, {"y.txt", "Reno NV 89501"}});
    const std::string outer = dir.Write(
        "outer.zip",
        test::MakeArchive({{"a.txt", "Ann"}, {"inner.zip", inner}, {"slow.pdf", "%PDF"}}));
    LoadControl threeEntries;
    threeEntries.archive.maxEntries = 3;
    WaitingSink stopped(fake);
    ReadDocument(outer, stopped, threeEntries);
    ASSERT_GT(stopped.child, 0);
    EXPECT_TRUE(ProcessGone(stopped.child));
    EXPECT_EQ(stopped.names,
              (std::vector<std::string>{outer + "!/a.txt", outer + "!/inner.zip!/x.txt"}));
    EXPECT_EQ(
        stopped.notes,
        (std::vector<std::string>{outer + ": stopped reading this archive: it holds more than 3 "
                                          "entries"}));

    // Cancelled while the PDF behind the first entry converts.
    std::filesystem::remove(fake.Bin() + "/pid");
    std::atomic<bool> cancel{false};
    LoadControl control;
    control.cancel = &cancel;
    class CancellingSink final : public DocumentSink {
    public:
        CancellingSink(const FakePdfConverter& converter, std::atomic<bool>& flag)
            : m_converter(converter), m_flag(flag) {}
        void Text(const std::string&, std::string) override {
            child = WaitForPid(m_converter);
            m_flag = true;
        }
        void Note(LoadNote) override {}
        pid_t child = 0;

    private:
        const FakePdfConverter& m_converter;
        std::atomic<bool>& m_flag;
    } cancelling(fake, cancel);
    const std::string zip =
        dir.Write("cancel.zip", test::MakeArchive({{"a.txt", "Ann"}, {"slow.pdf", "%PDF"}}));
    EXPECT_THROW(ReadDocument(zip, cancelling, control), LoadCancelled);
    ASSERT_GT(cancelling.child, 0);
    EXPECT_TRUE(ProcessGone(cancelling.child));
}

const std::string kFixtures = TALLISTRO_DOCUMENT_FIXTURES;

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// What pdftotext writes for the PDF at path, in its default reading order.
std::string PdftotextOutput(const std::string& path) {
    const std::string command = "pdftotext -enc UTF-8 -eol unix '" + path + "' - 2>/dev/null";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    std::string output;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        output.append(buffer, got);
    }
    ::pclose(pipe);
    return output;
}

// The converter gives pdftotext's text, page breaks included, on the fixtures and on PDFs
// made as the documents benchmark makes its own.
TEST(PdfChildTest, TheConvertersTextIsPdftotextsLineForLine) {
    if (FindProgramInPath("pdftotext").empty() || FindProgramInPath("python3").empty()) {
        GTEST_SKIP() << "pdftotext (poppler-utils) and python3 are needed to compare";
    }
    test::TempDir dir;
    const std::string maker = kFixtures + "/../../../bench/make-documents.py";
    ASSERT_EQ(std::system(("python3 '" + maker + "' '" + dir.path().string() + "' 12").c_str()), 0);
    std::vector<std::string> pdfs = {kFixtures + "/labels.pdf", kFixtures + "/scanned.pdf"};
    for (const auto& entry : std::filesystem::directory_iterator(dir.path() / "pdf")) {
        pdfs.push_back(entry.path().string());
    }
    ASSERT_EQ(pdfs.size(), 14u);
    const std::string program = PdfConverterProgram();
    ASSERT_FALSE(program.empty());
    PdfConverter converter;
    for (const std::string& pdf : pdfs) {
        SCOPED_TRACE(pdf);
        const std::string ours = converter.ConvertBytes(program, ReadBytes(pdf), {}, pdf);
        const std::string theirs = PdftotextOutput(pdf);
        ASSERT_FALSE(theirs.empty());
        EXPECT_EQ(Lines(ours), Lines(theirs));
        EXPECT_EQ(ours, theirs);  // the line ends and the form feeds too
    }
}

// One converter reads one PDF after another, a PDF it cannot read included; each thread
// keeps its own.
TEST(PdfChildTest, OneConverterReadsOnePdfAfterAnother) {
    const std::string labels = kFixtures + "/labels.pdf";
    const std::string expected = PdfFileText(labels, {});
    const pid_t first = ThisThreadsPdfConverter().Pid();
    ASSERT_GT(first, 0);
    EXPECT_EQ(PdfBytesText(ReadBytes(labels), {}, "entry.pdf"), expected);
    EXPECT_EQ(PdfFileText(kFixtures + "/scanned.pdf", {}), "");
    try {
        PdfBytesText("%PDF-1.4\n1 0 obj << /Type /Catalog >> endobj\n", {}, "bad.pdf");
        FAIL() << "no error";
    } catch (const LoadError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "bad.pdf: tallistro-pdf cannot read it: not a PDF that can be read: Couldn't "
                  "read xref table");
    }
    EXPECT_EQ(PdfFileText(labels, {}), expected);
    EXPECT_EQ(ThisThreadsPdfConverter().Pid(), first);
    pid_t other = 0;
    std::thread([&] {
        PdfFileText(labels, {});
        other = ThisThreadsPdfConverter().Pid();
    }).join();
    EXPECT_GT(other, 0);
    EXPECT_NE(other, first);
    EXPECT_TRUE(ProcessGone(other));  // ended with its thread
}

// A PDF that hangs the converter, crashes it or needs more memory than it may have fails
// with a note naming it, as a PDF did when each had a child of its own; the converter it
// ended is gone, and the next PDF is read by a fresh one.
TEST(PdfChildTest, AHostilePdfEndsItsConverterAndTheNextPdfIsReadByAFreshOne) {
    const std::string real = PdfConverterProgram();
    FakePdfConverter fake(
        "case \"$(cat)\" in *hang*) exec sleep 30;; *crash*) kill -SEGV $$;; esac; "
        "echo \"read by $$\"");
    ChildLimits quick;
    quick.time = std::chrono::milliseconds(300);
    ChildLimits small;
    small.memoryBytes = std::uint64_t{48} << 20;
    const std::string labels = ReadBytes(kFixtures + "/labels.pdf");
    struct Case {
        const char* name;
        std::string program;
        ChildLimits limits;
        std::string hostile;
        std::string reason;  // after "hostile.pdf: "
        std::string next;    // a PDF the converter reads
    };
    std::vector<Case> cases = {
        {"hangs", fake.Program(), quick, "hang",
         "the conversion took longer than 0 s and was stopped", "fine"},
        {"crashes",
         fake.Program(),
         {},
         "crash",
         "the converter " + fake.Program() +
             " ended on signal 11 (a damaged file, or more memory needed than the 2048 MB allowed)",
         "fine"},
    };
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    // The converter holds the PDF whole: 64 MB cannot be held within 48 MB.
    cases.push_back({"needs too much memory", real, small,
                     "%PDF-1.4\n" + std::string(std::size_t{64} << 20, ' '),
                     "the converter " + real +
                         " ended on signal 6 (a damaged file, or more memory needed than the 48 "
                         "MB allowed): tallistro-pdf: out of memory",
                     labels});
#endif
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        LoadControl control;
        control.pdf = row.limits;
        PdfConverter converter;
        const std::string before = converter.ConvertBytes(row.program, row.next, control, "a.pdf");
        const pid_t first = converter.Pid();
        ASSERT_GT(first, 0);
        try {
            converter.ConvertBytes(row.program, row.hostile, control, "hostile.pdf");
            ADD_FAILURE() << "no error";
        } catch (const LoadError& error) {
            EXPECT_EQ(std::string(error.what()), "hostile.pdf: " + row.reason);
        }
        EXPECT_EQ(converter.Pid(), 0);
        EXPECT_TRUE(ProcessGone(first));
        const std::string after = converter.ConvertBytes(row.program, row.next, control, "b.pdf");
        EXPECT_NE(converter.Pid(), first);
        EXPECT_GT(converter.Pid(), 0);
        if (row.program == fake.Program()) {
            EXPECT_EQ(after, "read by " + std::to_string(converter.Pid()) + "\n");
        } else {
            EXPECT_EQ(after, before);
        }
    }
}

}  // namespace
}  // namespace tallistro
