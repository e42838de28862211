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
#include <fstream>
#include <future>
#include <string>
#include <thread>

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

}  // namespace
}  // namespace tallistro
