// The command's records, byte for byte, over a generated folder of scraped-looking files:
// copies of a few addresses spelled differently, spread over many files so that several
// threads prepare them, with names and lines that need quoting, escaping and formula guards.
// The expected bytes are kept in tests/fixtures/records; a change to how records are made
// (faster key building, another JSON writer) must leave them as they are.
//
// To record them again after a deliberate change of format, run the test with
// TALLISTRO_RECORD_EXPECTED=write and review the difference.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CommandRun.h"
#include "TempDir.h"

namespace tallistro {
namespace {

// Same sequence on every machine.
class Numbers {
public:
    std::uint32_t Next(std::uint32_t below) {
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::uint32_t>(m_state >> 33) % below;
    }

private:
    std::uint64_t m_state = 20261213;
};

// Each address in spellings that --unique takes as one (case, blanks, . , #, no-break
// space), so copies spread over the files.
const std::vector<std::vector<std::string>> kAddresses = {
    {"Jane Doe\r\n12 Main St.\r\nApt #4\r\nConcord, NH 03301\r\nUSA",
     "JANE DOE\r\n12  Main St\r\nApt 4\r\nConcord NH 03301\r\nusa",
     "jane doe \r\n12 Main\tSt.\r\nApt. #4\r\nConcord,  NH 03301\r\nUSA"},
    {"Ada \"Countess\" Lovelace\r\n1 Analytical Way\r\nBoston, MA 02108-1234\r\n",
     "ADA \"COUNTESS\" LOVELACE\r\n1 Analytical   Way.\r\nBoston MA 02108-1234\r\n"},
    {"Renée Müller\r\nCafé Straße 9\r\nAustin TX 73301\r\n\xC2\xA0",
     "RENéE MüLLER\r\nCafé\xC2\xA0Straße 9\r\nAustin, TX 73301\r\n "},
    {"=HYPERLINK(\"http://x\")\r\n+1 555 0100\r\n-dash line\r\nReno NV 89501\r\n@handle",
     "=hyperlink(\"http://x\")\r\n+1 555 0100.\r\n-dash line\r\nReno, NV 89501\r\n@HANDLE"},
    {"back\\slash and \x01 control\r\n\xE6\x9D\xB1\xE4\xBA\xAC Office\r\nHilo HI 96720\r\n"
     "emoji \xF0\x9F\x98\x80 end",
     "BACK\\SLASH AND \x01 CONTROL\r\n\xE6\x9D\xB1\xE4\xBA\xAC office\r\nHilo, HI 96720\r\n"
     "EMOJI \xF0\x9F\x98\x80 END"},
    {"PLEASE RSVP IN ADVANCE OR CALL ME\r\nSEE YOU THERE",
     "Please rsvp in advance or call me\r\n"
     "see you there"},
    {"Springfield Depot\r\n123 Main St, Springfield, IL 62701\r\nWrong ZIP: Portland OR 10001"},
    {"Unit 2050\r\nAPO AE 09012-2050\r\nover there",
     "UNIT 2050\r\nAPO AE 09012-2050\r\nOVER THERE"},
    {"bad byte \xFF here\r\nSanta Fe NM 87501", "BAD BYTE \xFF HERE\r\nSanta Fe, NM 87501"},
};

const std::vector<std::string> kProse = {
    "Lorem ipsum dolor sit amet.", "", "Call us any time, day or night.", "   ", "Our offices:",
    "The quick brown fox",         "",
};

// Some names need CSV quotes or a formula guard, or JSON escapes.
std::vector<std::string> FileNames() {
    std::vector<std::string> names = {"a,b.txt",      "q\"uote.txt",     "=eq.txt",
                                      "\xC3\xBC.txt", "back\\slash.txt", "-dash.txt"};
    for (int i = 0; i < 26; ++i) {
        names.push_back("page" + std::to_string(100 + i) + ".txt");
    }
    return names;
}

std::string FileText(Numbers& numbers) {
    std::string text;
    const std::uint32_t blocks = 4 + numbers.Next(9);
    for (std::uint32_t b = 0; b < blocks; ++b) {
        for (std::uint32_t p = numbers.Next(3); p > 0; --p) {
            text += kProse[numbers.Next(static_cast<std::uint32_t>(kProse.size()))] + "\r\n";
        }
        if (numbers.Next(5) == 0) {  // a block seen once
            text += "Suite " + std::to_string(numbers.Next(100000)) + "\r\nDover DE 19901\r\n";
        } else {
            const auto& spellings =
                kAddresses[numbers.Next(static_cast<std::uint32_t>(kAddresses.size()))];
            text += spellings[numbers.Next(static_cast<std::uint32_t>(spellings.size()))] + "\r\n";
        }
        text += "\r\n";
    }
    return text;
}

// Writes the corpus into the folder and makes it the working folder while it lives, so
// records name the files as given: relative, with their odd characters at the start.
class CorpusFolder {
public:
    CorpusFolder() : m_previous(std::filesystem::current_path()) {
        Numbers numbers;
        for (const std::string& name : FileNames()) {
            m_dir.Write(name, FileText(numbers));
        }
        std::filesystem::current_path(m_dir.path());
    }
    ~CorpusFolder() { std::filesystem::current_path(m_previous); }
    CorpusFolder(const CorpusFolder&) = delete;
    CorpusFolder& operator=(const CorpusFolder&) = delete;

private:
    test::TempDir m_dir;
    std::filesystem::path m_previous;
};

// Where two outputs first differ, with a little of each around it.
std::string FirstDifference(const std::string& got, const std::string& expected) {
    std::size_t at = 0;
    while (at < got.size() && at < expected.size() && got[at] == expected[at]) {
        ++at;
    }
    const std::size_t from = at < 40 ? 0 : at - 40;
    return "sizes " + std::to_string(got.size()) + " and " + std::to_string(expected.size()) +
           ", first difference at byte " + std::to_string(at) +
           ":\n got:      " + got.substr(from, 80) + "\n expected: " + expected.substr(from, 80);
}

std::string ExpectedPath(const std::string& name) {
    return std::string(TALLISTRO_RECORD_FIXTURES) + "/" + name;
}

TEST(RecordBytesTest, RecordsAsRecorded) {
    struct Case {
        const char* expected;  // file in the fixtures
        std::vector<std::string> options;
    };
    const std::vector<Case> cases = {
        {"unique-mode8.jsonl", {"--format", "jsonl", "--unique", "--mode", "8"}},
        {"unique-mode8.csv", {"--format", "csv", "--unique", "--mode", "8"}},
        {"unique-mode8.txt", {"--unique", "--mode", "8"}},
        {"unique-strict-military-mode1.jsonl",
         {"--format", "jsonl", "--unique", "--strict", "--military", "--mode", "1"}},
        {"unique-strict-mode3.csv", {"--format", "csv", "--unique", "--strict", "--mode", "3"}},
        {"mode8.jsonl", {"--format", "jsonl", "--mode", "8"}},
        {"mode8.csv", {"--format", "csv", "--mode", "8"}},
    };
    const bool write = std::getenv("TALLISTRO_RECORD_EXPECTED") != nullptr &&
                       std::string(std::getenv("TALLISTRO_RECORD_EXPECTED")) == "write";
    const CorpusFolder corpus;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        std::vector<std::string> args = c.options;
        args.emplace_back("--");  // a name starts with '-'
        const std::vector<std::string> names = FileNames();
        args.insert(args.end(), names.begin(), names.end());
        const test::CommandOutcome outcome = test::RunCommand(args);
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.err, "");
        if (write) {
            std::ofstream(ExpectedPath(c.expected), std::ios::binary) << outcome.out;
            continue;
        }
        const std::string expected = test::ReadAll(ExpectedPath(c.expected));
        ASSERT_FALSE(expected.empty());
        EXPECT_TRUE(outcome.out == expected) << FirstDifference(outcome.out, expected);
    }
}

}  // namespace
}  // namespace tallistro
