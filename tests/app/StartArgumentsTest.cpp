// The window program's command line: names for the input list, --help and --version answered
// on standard output, unknown options refused once Qt has taken its own.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "DrainFile.h"
#include "StartArguments.h"

namespace tallistro {
namespace {

using Args = std::vector<std::string>;
using Action = StartArguments::Action;

TEST(StartArgumentsTest, NamesOptionsAndTheirOrder) {
    struct Case {
        const char* name;
        Args args;
        Action action;
        Args paths;
        std::string error;
    };
    // The cases fix the rules: --version wins over a later --help, and --help wins over an unknown
    // option while its error text is kept. An unknown option's value counts as a name, and
    // everything after -- is a name.
    const std::vector<Case> cases = {
        {"NothingOpensAnEmptyWindow", {}, Action::OpenWindow, {}, ""},
        {"NamesInOrder", {"/a/x.pdf", "b", "-"}, Action::OpenWindow, {"/a/x.pdf", "b", "-"}, ""},
        {"Help", {"a", "--help"}, Action::ShowHelp, {"a"}, ""},
        {"ShortHelp", {"-h"}, Action::ShowHelp, {}, ""},
        {"Version", {"--version", "--help"}, Action::ShowVersion, {}, ""},
        {"HelpWinsOverAnUnknownOption",
         {"-style", "fusion", "--help"},
         Action::ShowHelp,
         {"fusion"},
         "unknown option -style"},
        {"UnknownOption", {"a", "--bogus", "-x"}, Action::Refuse, {"a"}, "unknown option --bogus"},
        {"AfterDashDashAllAreNames",
         {"--", "--help", "-x"},
         Action::OpenWindow,
         {"--help", "-x"},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const StartArguments read = ReadStartArguments(c.args);
        EXPECT_EQ(read.action, c.action);
        EXPECT_EQ(read.paths, c.paths);
        EXPECT_EQ(read.error, c.error);
    }
}

struct Answer {
    std::optional<int> status;
    std::string out;
    std::string err;
};

// Sends the answer to temporary files instead of the real streams, then reads both back, so each
// check sees exactly what was printed.
Answer AnswerFor(const Args& args, bool qtOptionsTaken) {
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    Answer answer;
    answer.status = AnswerWithoutWindow(ReadStartArguments(args), qtOptionsTaken, out, err);
    answer.out = test::DrainAndClose(out);
    answer.err = test::DrainAndClose(err);
    return answer;
}

TEST(StartArgumentsTest, QuestionsAreAnsweredOnStandardOutputAndRefusalsOnlyAfterQt) {
    for (const bool qtOptionsTaken : {false, true}) {
        SCOPED_TRACE(qtOptionsTaken);
        const Answer help = AnswerFor({"--help"}, qtOptionsTaken);
        EXPECT_EQ(help.status, 0);
        EXPECT_EQ(help.out, WindowUsage());
        EXPECT_EQ(help.out.rfind("Usage: tallistro [FILE|FOLDER]...\n", 0), 0u);
        EXPECT_EQ(help.err, "");
        const Answer version = AnswerFor({"--version"}, qtOptionsTaken);
        EXPECT_EQ(version.status, 0);
        EXPECT_EQ(version.out.rfind("tallistro ", 0), 0u);
        EXPECT_EQ(version.out, WindowVersion());
        const Answer names = AnswerFor({"a.pdf", "folder"}, qtOptionsTaken);
        // Plain names get no status, so the program goes on to open the window.
        EXPECT_EQ(names.status, std::nullopt);
        EXPECT_EQ(names.out + names.err, "");
    }
    // Before Qt has taken its options, an unknown option may still be one of Qt's, so nothing is
    // printed and no status is returned.
    const Answer maybeQts = AnswerFor({"-platform", "offscreen"}, false);
    EXPECT_EQ(maybeQts.status, std::nullopt) << "Qt has not yet taken its options";
    EXPECT_EQ(maybeQts.out + maybeQts.err, "");
    // Once Qt has taken its own options, an unknown option gets status 2, a message on standard
    // error only, and a pointer to --help.
    const Answer refused = AnswerFor({"--bogus"}, true);
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err, "tallistro: unknown option --bogus\nTry 'tallistro --help'.\n");
}

}  // namespace
}  // namespace tallistro
