// The run of files into a printer: a failed write stops the reading of the file in hand and
// the run, and the kept-rows outputs keep exactly the blocks the printer prints.

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ArchiveWriter.h"
#include "CommandRun.h"
#include "ExtractPlan.h"
#include "FilePrinting.h"
#include "Printer.h"
#include "TempDir.h"

namespace tallistro {
namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

// Every document prints something; the n-th one handed over for writing fails, as a full disk
// would, and so does every one after it.
class FailingPrinter final : public Printer {
public:
    explicit FailingPrinter(int failAt) : m_failAt(failAt) {}

    PreparedDocument Prepare(const std::string& /*name*/, std::string& /*text*/) const override {
        PreparedDocument document;
        document.bytes = "rows";
        return document;
    }
    bool Deliver(PreparedDocument& /*document*/) override { return Write(); }
    bool Print(const std::string& /*name*/, std::string& /*text*/) override { return Write(); }

    int handed() const { return m_handed; }

private:
    bool Write() { return ++m_handed < m_failAt; }

    int m_failAt;
    int m_handed = 0;  // the delivering thread's
};

// About 64 KB, so that 20 such entries make a zip big enough to be read ahead.
std::string EntryText(int i) {
    std::string text = "Member " + std::to_string(i) + "\r\nConcord NH 03301\r\n";
    while (text.size() < (64u << 10)) {
        text += "and so the minutes of the meeting went on\r\n";
    }
    return text;
}

TEST(FilePrintingTest, AFailedWriteStopsTheReadingOfTheFileAndTheRun) {
    test::TempDir dir;
    Entries entries;
    for (int i = 0; i < 20; ++i) {
        entries.emplace_back("e" + std::to_string(i) + ".txt", EntryText(i));
    }
    const std::string zip = dir.Write("list.zip", test::MakeArchive(entries));
    const std::string tgz =
        dir.Write("list.tgz", test::MakeArchive(entries, test::ArchiveFormat::TarGz));
    const std::string after = dir.Write("after.txt", "Reno NV 89501\r\n");
    struct Case {
        const char* name;
        std::vector<std::string> paths;
    };
    // A single file is read in its turn on the delivering thread, which prints each entry as
    // it is read (a zip's entries prepared ahead on its workers); with a second file the
    // archive may instead be read on a worker and delivered whole.
    const std::vector<Case> cases = {
        {"entries read one after the other, in turn", {tgz}},
        {"entries read ahead, delivered in turn", {zip}},
        {"an archive and a file after it", {tgz, after}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        const std::optional<ExtractPlan> plan = ParseExtractArguments(c.paths, error);
        ASSERT_TRUE(plan) << error;
        std::vector<InputFile> files;
        for (const std::string& path : c.paths) {
            files.push_back({path, {}});
        }
        FailingPrinter printer(3);
        std::FILE* err = std::tmpfile();
        FilePrinting printing(*plan, printer, err);
        printing.Run(files);
        EXPECT_EQ(printer.handed(), 3) << "nothing is handed over after the failed write";
        EXPECT_EQ(test::DrainAndClose(err), "") << "the command, not the run, names the failure";
    }
}

// The rows of the aligned text file, its header, padding and line ends taken off.
std::string AlignedRows(const std::string& file) {
    std::string rows;
    std::size_t at = file.find("\r\n") + 2;  // after the header
    while (at < file.size()) {
        const std::size_t end = file.find("\r\n", at);
        std::string row = file.substr(at, end - at - 1);  // without the tab
        row.erase(row.find_last_not_of(' ') + 1);
        rows += row + "\n";
        at = end + 2;
    }
    return rows;
}

TEST(FilePrintingTest, TheAlignedTextFileKeepsTheBlocksThatArePrinted) {
    test::TempDir dir;
    const std::string jane = "Jane Doe\r\n12 Main St\r\nConcord NH 03301\r\n\r\n";
    const std::string janeAgain = "JANE DOE\r\n12  Main St.\r\nConcord, NH 03301\r\n\r\n";
    const std::string prose = "PLEASE CALL ME IN ADVANCE\r\nSpringfield IL 10001\r\n\r\n";
    const std::string reno = "Ann Lee\r\nReno NV 89501\r\nUnit 9\r\nAPO AE 09012\r\n\r\n";
    const std::string archive =
        dir.Write("pages.tgz", test::MakeArchive({{"a.txt", jane + prose + jane},
                                                  {"b.txt", reno + janeAgain},
                                                  {"c.html", "<p>Ann Lee<br>Reno NV 89501</p>"},
                                                  {"d.txt", prose + reno}},
                                                 test::ArchiveFormat::TarGz));
    const std::string first = dir.Write("first.txt", reno + jane);
    std::string wideText;  // its blocks outgrow what a worker gathers
    for (int i = 0; i < 700; ++i) {
        wideText += "Place" + std::to_string(i % 350) + " NH 03301\r\n";
    }
    const std::string wide = dir.Write("wide.txt", wideText);
    const std::vector<std::vector<std::string>> forms = {
        {"--mode", "3"},
        {"--mode", "2", "--strict"},
        {"--mode", "3", "--unique"},
        {"--mode", "9", "--unique", "--strict"},
        {"--mode", "1", "--unique", "--military"},
        {"--above", "100000", "--below", "0", "--unique", "--strict"},
    };
    for (const std::vector<std::string>& form : forms) {
        SCOPED_TRACE(testing::PrintToString(form));
        std::vector<std::string> printed = form;
        printed.insert(printed.end(), {first, archive, wide, first});
        std::vector<std::string> kept = printed;
        const std::string target = (dir.path() / "rows.txt").string();
        kept.insert(kept.begin(), {"--output", target});
        const test::CommandOutcome onStdout = test::RunCommand(printed);
        const test::CommandOutcome inFile = test::RunCommand(kept);
        ASSERT_EQ(inFile.status, 0) << inFile.err;
        EXPECT_GT(onStdout.out.size(), 20u);
        EXPECT_TRUE(AlignedRows(test::ReadAll(target)) == onStdout.out)
            << "the same blocks, in the same order";
    }
}

}  // namespace
}  // namespace tallistro
