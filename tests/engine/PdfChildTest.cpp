// The pdftotext child: killed when the load is stopped or runs out of time, held to its
// memory limit, its failures and its absence said plainly. A stand-in pdftotext (a shell
// script placed first in PATH) plays the slow, failing or limited converter.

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
#include <string>
#include <thread>
#include <vector>

#include "ArchiveWriter.h"
#include "DocumentReader.h"
#include "FakePdfConverter.h"
#include "LoadControl.h"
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
    FakePdfConverter fake("ulimit -v; echo \"$@\"; cat");
    const std::string pdf = fake.Pdf();
    LoadControl control;
    control.pdf.memoryBytes = std::uint64_t{512} << 20;
    EXPECT_EQ(PdfFileText(pdf, control), "524288\r\n-enc UTF-8 -eol unix - -\r\n%PDF-1.4\r\n");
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
                pdf + ": pdftotext failed (exit status 1): Syntax Error: Couldn't find trailer");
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

}  // namespace
}  // namespace tallistro
