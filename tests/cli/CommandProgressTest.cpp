// The command's progress line: what it says, how often it is redrawn (ticks driven by hand
// with a scripted clock), that it moves inside one long file and during the listing, that a
// message said while it shows lands on a line of its own, and that it is gone at the end.
// stderr is read back as a terminal would show it.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>

#include "CommandInputs.h"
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

// What was written to the temporary file so far; later writes go on after it.
std::string WrittenSoFar(std::FILE* file) {
    std::fflush(file);
    std::string text = test::ReadFromStart(file);
    std::fseek(file, 0, SEEK_END);
    return text;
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
        // 4 MB in the 2 s since the listing ended; 2 files left at 1 s each.
        {"RateAndEstimateLeaveTheListingOut",
         {2, 4, 10, 4'000'000, 8s},
         10s,
         "2/4 files, 10 blocks, 2.0 MB/s, 0:10, about 0:02 left"},
        {"ListingJustEnded", {0, 4, 0, 0, 8s}, 8s, "0/4 files, 0 blocks, 0:08"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ProgressText(c.figures, c.elapsed), c.text);
    }
    EXPECT_EQ(ListingText(12345, 3400ms), "listing files: 12,345 found, 0:03");
    EXPECT_EQ(ListingText(0, 0ms), "listing files: 0 found, 0:00");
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

// A run of files done 30 ms apart, with a tick after each, a note among them, the writing at
// the end, then the end: redrawn only when 100 ms have passed, the note on its own line,
// nothing left after.
TEST(CommandProgressTest, RedrawsByTimeKeepsMessagesWholeAndClearsAtTheEnd) {
    std::FILE* err = std::tmpfile();
    Time now{};
    CommandProgress progress(err, true, [&] { return now; });
    progress.SetTotal(10);
    std::size_t draws = 0;
    for (int file = 1; file <= 10; ++file) {
        now += 30ms;
        progress.FileDone(static_cast<std::uint64_t>(file) * 2, 1'000'000);
        progress.Tick();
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

// What a tick shows after each course of a run, the screen as a terminal shows it then. The
// sums stand for the printer's blocks and the text read, which workers add to inside a file.
TEST(CommandProgressTest, TicksFollowTheListingTheFileInHandAndStopAtTheWritingAndTheEnd) {
    struct Sums {
        std::atomic<std::uint64_t> blocks{0};
        std::atomic<std::uint64_t> bytes{0};
    };
    using Steps = std::function<void(CommandProgress&, Time&, Sums&)>;
    struct Case {
        const char* name;
        Steps steps;
        std::vector<std::string> screen;
    };
    const std::vector<Case> cases = {
        {"TheListingCountsTheFilesFound",
         [](CommandProgress& progress, Time& now, Sums&) {
             progress.Listed(12);
             now += 1s;
             progress.Tick();
             progress.Listed(12345);
             now += 2400ms;
             progress.Tick();
         },
         {"listing files: 12,345 found, 0:03"}},
        {"TheTotalEndsTheListing",
         [](CommandProgress& progress, Time& now, Sums&) {
             progress.Listed(7);
             now += 1s;
             progress.Tick();
             now += 1s;
             progress.SetTotal(7);
             now += 500ms;
             progress.Tick();
         },
         {"0/7 files, 0 blocks, 0.0 MB/s, 0:02"}},
        {"TimeAndEstimateMoveWhileOneFileIsRead",
         [](CommandProgress& progress, Time& now, Sums&) {
             progress.SetTotal(4);
             now += 1s;
             progress.FileDone(0, 0);
             progress.Tick();
             now += 4s;  // the second file takes long: no file done meanwhile
             progress.Tick();
         },
         {"1/4 files, 0 blocks, 0.0 MB/s, 0:05, about 0:15 left"}},
        {"BlocksAndBytesMoveWhileOneFileIsRead",
         [](CommandProgress& progress, Time& now, Sums& sums) {
             progress.SetTotal(2);
             progress.Follow({&sums.blocks, &sums.bytes});
             now += 1s;
             sums.blocks = 3;
             sums.bytes = 1'000'000;
             progress.FileDone(3, 1'000'000);
             progress.Tick();
             sums.blocks = 40;
             sums.bytes = 9'000'000;
             now += 2s;
             progress.Tick();
         },
         {"1/2 files, 40 blocks, 3.0 MB/s, 0:03, about 0:03 left"}},
        {"TheFilesDoneCountWhereNoSumIsFollowed",
         [](CommandProgress& progress, Time& now, Sums& sums) {
             progress.SetTotal(2);
             progress.Follow({&sums.blocks, &sums.bytes});
             progress.Follow({});
             sums.blocks = 40;
             now += 1s;
             progress.FileDone(3, 2'000'000);
             progress.Tick();
         },
         {"1/2 files, 3 blocks, 2.0 MB/s, 0:01, about 0:01 left"}},
        {"NoTickDrawsOverTheWriting",
         [](CommandProgress& progress, Time& now, Sums&) {
             progress.SetTotal(1);
             progress.FileDone(1, 10);
             progress.Writing("the workbook");
             now += 1s;
             progress.Tick();
         },
         {"1 files read; writing the workbook\u2026"}},
        {"NoTickDrawsAfterTheEnd",
         [](CommandProgress& progress, Time& now, Sums&) {
             progress.SetTotal(1);
             now += 1s;
             progress.Tick();
             progress.Finish();
             now += 1s;
             progress.Tick();
             progress.Say("after the end");
             now += 1s;
             progress.Tick();
         },
         {"tallistro-extract: after the end", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::FILE* err = std::tmpfile();
        Time now{};
        Sums sums;
        {
            CommandProgress progress(err, true, [&] { return now; });
            c.steps(progress, now, sums);
            const std::string bytes = WrittenSoFar(err);
            EXPECT_EQ(Screen(bytes), c.screen) << bytes;
        }
        EXPECT_EQ(Screen(test::DrainAndClose(err)).back(), "") << "gone at the end";
    }
}

TEST(CommandProgressTest, HiddenWritesOnlyTheMessages) {
    std::FILE* err = std::tmpfile();
    CommandProgress progress(err, false, [] { return Time{}; });
    std::atomic<std::uint64_t> blocks{5};
    progress.StartTicker();
    progress.Listed(3);
    progress.Tick();
    progress.SetTotal(2);
    progress.Follow({&blocks, &blocks});
    progress.FileDone(1, 10);
    progress.Tick();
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
    files.reserve(6);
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

// The ticker on its own thread, with a clock that makes every tick due: it redraws while
// messages are said and files done on this thread, and no message is ever mixed with the
// line. Waits for ticks the ticker reports through the clock, never for a set time.
TEST(CommandProgressTest, TheTickerRedrawsOnItsOwnAndNeverBreaksAMessage) {
    std::FILE* err = std::tmpfile();
    std::atomic<int> clockReads{0};
    const auto waitForTicks = [&](int ticks) {
        const int until = clockReads.load() + ticks;
        while (clockReads.load() < until) {
            std::this_thread::yield();
        }
    };
    std::atomic<std::uint64_t> blocks{0};
    std::vector<std::string> said;
    {
        CommandProgress progress(err, true, [&] { return Time{} + 100ms * clockReads++; });
        progress.StartTicker();
        progress.Listed(3);
        waitForTicks(1);
        progress.SetTotal(30);
        progress.Follow({&blocks, nullptr});
        for (int file = 0; file < 30; ++file) {
            blocks += 2;
            progress.FileDone(blocks, 100);
            said.push_back("note " + std::to_string(file));
            progress.Say(said.back());
            if (file % 10 == 9) {
                waitForTicks(1);
            }
        }
        progress.Finish();
        progress.Follow({});
    }
    const std::string bytes = test::DrainAndClose(err);
    std::vector<std::string> screen;
    screen.reserve(said.size() + 1);
    for (const std::string& message : said) {
        screen.push_back("tallistro-extract: " + message);
    }
    screen.push_back("");
    EXPECT_EQ(Screen(bytes), screen) << bytes;
    EXPECT_NE(bytes.find("\rlisting files: 3 found"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find(" files, "), std::string::npos) << "drawn while the files were done";
}

// The listing tells its count as the walk finds the files, not only once a folder's walk has
// ended, and ends at the number of inputs listed; with --shard it counts this shard's only.
TEST(CommandProgressTest, TheListingTellsItsCountWhileAFolderIsWalked) {
    test::TempDir dir;
    dir.Write("tree/a.txt", "x");
    dir.Write("tree/sub/b.txt", "x");
    dir.Write("tree/sub/deeper/c.txt", "x");
    const std::string alone = dir.Write("alone.txt", "x");
    for (const std::uint32_t shards : {1u, 2u}) {
        SCOPED_TRACE(shards);
        InputSources sources;
        sources.paths = {alone, (dir.path() / "tree").string()};
        sources.shard = {1, shards};
        std::vector<InputFile> files;
        std::string error;
        std::vector<std::size_t> told;
        ASSERT_TRUE(ListInputs(sources, files, error, [&](std::size_t n) { told.push_back(n); }));
        ASSERT_FALSE(told.empty());
        EXPECT_EQ(told.back(), files.size());
        EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
        if (shards == 1) {
            // alone.txt, then each of the walk's three files as found, then the walk's end.
            EXPECT_EQ(told, (std::vector<std::size_t>{1, 2, 3, 4, 4}));
        }
    }
}

}  // namespace
}  // namespace tallistro
