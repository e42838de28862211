// The command's progress line: what it says, how often it is redrawn (by a scripted clock),
// that a message said while it shows lands on a line of its own, and that it is gone at the
// end. stderr is read back as a terminal would show it.

#include <gtest/gtest.h>

#include "CommandProgress.h"
#include "CommandRun.h"
#include "DrainFile.h"
#include "TempDir.h"

namespace tallistro {
namespace {

using namespace std::chrono_literals;
using Time = std::chrono::steady_clock::time_point;

// The lines a terminal shows after the bytes: CR goes back to the line's start, LF to the
// next line, other characters overwrite (one column each).
std::vector<std::string> Screen(const std::string& bytes) {
    std::vector<std::u32string> lines(1);
    std::size_t column = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c == '\r') {
            column = 0;
        } else if (c == '\n') {
            lines.emplace_back();
            column = 0;
        } else {
            char32_t shown = c;
            if (c >= 0x80) {  // one column per character; its bytes kept as they are
                std::size_t end = i + 1;
                while (end < bytes.size() &&
                       (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80) {
                    ++end;
                }
                shown = 0x10000 + static_cast<char32_t>(i);
                i = end - 1;
            }
            std::u32string& line = lines.back();
            if (line.size() <= column) {
                line.resize(column + 1, U' ');
            }
            line[column++] = shown;
        }
    }
    std::vector<std::string> shown;
    for (const std::u32string& line : lines) {
        std::string text;
        for (const char32_t c : line) {
            if (c >= 0x10000) {  // the character's bytes, from where it started
                std::size_t at = c - 0x10000;
                do {
                    text.push_back(bytes[at++]);
                } while (at < bytes.size() &&
                         (static_cast<unsigned char>(bytes[at]) & 0xC0) == 0x80);
            } else {
                text.push_back(static_cast<char>(c));
            }
        }
        while (!text.empty() && text.back() == ' ') {
            text.pop_back();  // a cleared line shows nothing
        }
        shown.push_back(text);
    }
    return shown;
}

TEST(CommandProgressTest, TextSaysFilesBlocksSpeedTimeAndWhatIsLeft) {
    struct Case {
        const char* name;
        ProgressFigures figures;
        std::chrono::milliseconds elapsed;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"TotalKnown",
         {120, 9524, 3400, 52'000'000},
         40s,
         "120/9,524 files, 3,400 blocks, 1.3 MB/s, 0:40, about 52:14 left"},
        {"TotalNotYetKnown",
         {7, std::nullopt, 0, 1'500'000},
         500ms,
         "7 files, 0 blocks, 3.0 MB/s, 0:00"},
        {"AllDoneNoEstimate",
         {10, 10, 1'234'567, 10'000'000},
         3725s,
         "10/10 files, 1,234,567 blocks, 0.0 MB/s, 1:02:05"},
        {"NothingYet", {0, 4, 0, 0}, 0ms, "0/4 files, 0 blocks, 0:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ProgressText(c.figures, c.elapsed), c.text);
    }
}

TEST(CommandProgressTest, ShownWhenChosenOrOnATerminal) {
    struct Case {
        ProgressChoice choice;
        bool terminal;
        bool shown;
    };
    for (const Case& c : std::vector<Case>{{ProgressChoice::Auto, true, true},
                                           {ProgressChoice::Auto, false, false},
                                           {ProgressChoice::Shown, false, true},
                                           {ProgressChoice::Hidden, true, false}}) {
        EXPECT_EQ(ProgressShown(c.choice, stderr, [&](std::FILE*) { return c.terminal; }), c.shown)
            << static_cast<int>(c.choice) << " terminal " << c.terminal;
    }
}

// A run of files done 30 ms apart with a note among them, the writing at the end, then the
// end: redrawn only when 100 ms have passed, the note on its own line, nothing left after.
TEST(CommandProgressTest, RedrawsByTimeKeepsMessagesWholeAndClearsAtTheEnd) {
    std::FILE* err = std::tmpfile();
    Time now{};
    CommandProgress progress(err, true, [&] { return now; });
    progress.SetTotal(10);
    std::size_t draws = 0;
    std::vector<std::string> drawn;
    for (int file = 1; file <= 10; ++file) {
        now += 30ms;
        progress.FileDone(static_cast<std::uint64_t>(file) * 2, 1'000'000);
        if (file == 5) {
            progress.Say("b.pdf: damaged, read in part");
        }
    }
    progress.Writing("the records with their count and also");
    const long beforeEnd = std::ftell(err);
    progress.Finish();
    const std::string bytes = test::DrainAndClose(err);
    for (const char c : bytes.substr(0, static_cast<std::size_t>(beforeEnd))) {
        draws += c == '\r' ? 1 : 0;
    }
    // Drawn at files 1, 5 (120 ms on), 9 (240 ms on); the note clears (two CRs) and redraws
    // (one); the writing once.
    EXPECT_EQ(draws, 3u + 3u + 1u) << bytes;
    const std::vector<std::string> before =
        Screen(bytes.substr(0, static_cast<std::size_t>(beforeEnd)));
    EXPECT_EQ(before, (std::vector<std::string>{
                          "tallistro-extract: b.pdf: damaged, read in part",
                          "10 files read; writing the records with their count and also\u2026"}));
    EXPECT_NE(bytes.find("\r5/10 files, 10 blocks, 33.3 MB/s, 0:00, about 0:00 left"),
              std::string::npos)
        << bytes;
    EXPECT_EQ(Screen(bytes),
              (std::vector<std::string>{"tallistro-extract: b.pdf: damaged, read in part", ""}))
        << "the line is gone at the end, the note stays";
}

TEST(CommandProgressTest, HiddenWritesOnlyTheMessages) {
    std::FILE* err = std::tmpfile();
    CommandProgress progress(err, false, [] { return Time{}; });
    progress.SetTotal(2);
    progress.FileDone(1, 10);
    progress.Say("a.txt: No such file or directory");
    progress.Writing("the workbook");
    progress.Finish();
    EXPECT_EQ(test::DrainAndClose(err), "tallistro-extract: a.txt: No such file or directory\n");
}

// The command: --progress draws on stderr, the records printed are the same bytes as
// without it, and a missing file's error is a line of its own; without a terminal and
// without --progress nothing but the error is said.
TEST(CommandProgressTest, CommandDrawsOnlyOnStderrAndLeavesTheOutputAlone) {
    test::TempDir dir;
    std::vector<std::string> files;
    for (int k = 0; k < 5; ++k) {
        files.push_back(dir.Write("p" + std::to_string(k) + ".txt",
                                  "Jane Doe\r\nConcord, NH 03301\r\nBo\r\nErie PA 16501\r\n"));
    }
    const std::string missing = (dir.path() / "missing.txt").string();
    files.push_back(missing);
    const auto run = [&](const std::string& choice) {
        std::vector<std::string> args = {"--mode", "2", "--unique", "--format", "csv"};
        if (!choice.empty()) {
            args.push_back(choice);
        }
        args.insert(args.end(), files.begin(), files.end());
        return test::RunCommand(args);
    };
    const test::CommandOutcome plain = run("");
    const test::CommandOutcome shown = run("--progress");
    const test::CommandOutcome hidden = run("--no-progress");
    const std::string error = "tallistro-extract: " + missing + ": No such file or directory";
    EXPECT_EQ(plain.err, error + "\n") << "stderr here is a file, not a terminal";
    EXPECT_EQ(hidden.err, plain.err);
    EXPECT_EQ(shown.status, plain.status);
    EXPECT_EQ(shown.out, plain.out);
    EXPECT_NE(shown.err.find("6 files read; writing the records with their count and also"),
              std::string::npos)
        << shown.err;
    EXPECT_EQ(Screen(shown.err), (std::vector<std::string>{error, ""}));
    EXPECT_EQ(test::RunCommand({"--progress", "--no-progress", files[0]}).status, 2);
}

}  // namespace
}  // namespace tallistro
