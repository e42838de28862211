// The command line resolved into a plan: which output the options choose, the window and the
// code table, the inputs, and every usage error's text, as the option table gives them.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ExtractPlan.h"

namespace tallistro {
namespace {

using Args = std::vector<std::string>;

// Each case names the single output the print target points at, the files that keep rows, and the
// record format. Read across the rows: text records given `--output` go to the aligned text file
// and nothing is printed. CSV given `--output` is printed into that file. A workbook stops
// printing on standard output unless the format is csv or jsonl.
TEST(ExtractPlanTest, OptionsResolveIntoOnePrintTargetAndTheKeptRowsOutputs) {
    struct Case {
        const char* name;
        Args args;
        PrintTarget target;
        std::string printFile;
        std::optional<std::string> alignedText;
        std::optional<std::string> workbook;
        RecordFormat format;
    };
    // Both spellings, `--opt value` and `--opt=value`, are used across the cases. The trailing "x"
    // is the one PATH each case needs, since an empty argument list fails with "no PATH given".
    const std::vector<Case> cases = {
        {"RowsOnStandardOutput",
         {"x"},
         PrintTarget::StandardOutput,
         "",
         {},
         {},
         RecordFormat::Text},
        {"TextOutputIsTheAlignedTextFile",
         {"--output", "t.txt", "x"},
         PrintTarget::None,
         "",
         "t.txt",
         {},
         RecordFormat::Text},
        {"WorkbookInsteadOfStandardOutput",
         {"--xlsx=w.xlsx", "x"},
         PrintTarget::None,
         "",
         {},
         "w.xlsx",
         RecordFormat::Text},
        {"CsvOutputIsTheRecordsFile",
         {"--format", "csv", "--output=r.csv", "x"},
         PrintTarget::File,
         "r.csv",
         {},
         {},
         RecordFormat::Csv},
        {"JsonlBesideAWorkbookStillPrints",
         {"--format=jsonl", "--xlsx", "w.xlsx", "x"},
         PrintTarget::StandardOutput,
         "",
         {},
         "w.xlsx",
         RecordFormat::Jsonl},
        {"CsvFileAndWorkbook",
         {"--xlsx", "w.xlsx", "--output", "r.csv", "--format", "csv", "x"},
         PrintTarget::File,
         "r.csv",
         {},
         "w.xlsx",
         RecordFormat::Csv},
        {"TheLastOfARepeatedOptionCounts",
         {"--format", "csv", "--format", "text", "--output", "a", "--output", "b", "x"},
         PrintTarget::None,
         "",
         "b",
         {},
         RecordFormat::Text},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        // On failure the result is empty and `error` holds the message, which the assertion below
        // prints.
        const std::optional<ExtractPlan> plan = ParseExtractArguments(c.args, error);
        // ASSERT_TRUE returns from the whole test, so one failing case stops the remaining cases
        // from running.
        ASSERT_TRUE(plan) << error;
        EXPECT_EQ(plan->action, CommandAction::Extract);
        EXPECT_EQ(plan->printTarget, c.target);
        EXPECT_EQ(plan->printFile, c.printFile);
        EXPECT_EQ(plan->alignedTextFile, c.alignedText);
        EXPECT_EQ(plan->workbookFile, c.workbook);
        // Rows are kept exactly when an aligned text file or a workbook is chosen. For example,
        // CsvFileAndWorkbook keeps rows because of w.xlsx, while CsvOutputIsTheRecordsFile does
        // not.
        EXPECT_EQ(plan->KeepsRows(), c.alignedText || c.workbook);
        EXPECT_EQ(plan->records.format, c.format);
    }
}

TEST(ExtractPlanTest, WindowCodesFiltersAndInputs) {
    std::string error;
    // "-2" after `--above` is taken as its value, not as an option, and "-0" sets NUL-separated
    // list reading. The "--" ends option parsing, so the "--mode" and "-" after it become paths.
    const std::optional<ExtractPlan> plan = ParseExtractArguments(
        {"--mode=0", "--above", "-2", "--below=4", "--military", "--wide", "--unique", "--strict",
         "--no-ocr", "--ext", "txt", "--files-from", "list", "-0", "a", "--", "--mode", "-"},
        error);
    ASSERT_TRUE(plan) << error;
    // Under `--mode=0` the window comes straight from `--above` and `--below`: `{-2, 4}`.
    EXPECT_EQ(plan->window, (BlockWindow{-2, 4}));
    // `--military` makes the rule hold the table returned by `CodeTableFor(true)`. The rule stores
    // a pointer to that table, so equality here depends on getting that same table.
    EXPECT_EQ(plan->records.rule, (StateLineRule{&CodeTableFor(true), true}));
    EXPECT_TRUE(plan->records.unique);
    EXPECT_TRUE(plan->records.strict);
    EXPECT_FALSE(plan->ocr);
    // `--ext txt` becomes the pattern "*.txt"; without `--ext` the pattern is "*.*", as checked
    // below.
    EXPECT_EQ(plan->inputs.folderPatterns, (Args{"*.txt"}));
    EXPECT_EQ(plan->inputs.listFile, "list");
    EXPECT_TRUE(plan->inputs.nulSeparated);
    EXPECT_EQ(plan->inputs.paths, (Args{"a", "--mode", "-"})) << "after --, options are paths";

    // Only `--mode 8` and a path are given, so every other field shows its default.
    const std::optional<ExtractPlan> byMode = ParseExtractArguments({"--mode", "8", "x"}, error);
    ASSERT_TRUE(byMode);
    EXPECT_EQ(byMode->window, (BlockWindow{3, 1})) << "a fixed mode ignores --above and --below";
    EXPECT_EQ(byMode->records.rule, StateLineRule{})
        << "the plain rule and the 58 codes by default";
    EXPECT_EQ(byMode->inputs.folderPatterns, (Args{"*.*"}));
    EXPECT_TRUE(byMode->ocr) << "scans are read by OCR unless --no-ocr";

    // Help and version need no valid PATH. `--help` wins over a later `--version`, and `--version`
    // does not check that its path exists.
    for (const auto& [args, action] : std::vector<std::pair<Args, CommandAction>>{
             {{"--help", "--version"}, CommandAction::ShowHelp},
             {{"-h"}, CommandAction::ShowHelp},
             {{"--version", "/no/such/file"}, CommandAction::ShowVersion}}) {
        const std::optional<ExtractPlan> shown = ParseExtractArguments(args, error);
        ASSERT_TRUE(shown) << error;
        EXPECT_EQ(shown->action, action);
    }
}

// Whether written as "pdf", ".pdf" or "*.pdf", an extension becomes "*.pdf". Case and inner dots
// are kept, and commas split a list. Repeated `--ext` values add up, with duplicates dropped:
// "pdf,docx" then ".pdf" gives two patterns. A lone "*" means "*.*".
TEST(ExtractPlanTest, ExtensionsAreReadAsPeopleWriteThemAndAddUp) {
    const std::vector<std::pair<Args, Args>> cases = {
        {{"--ext", "pdf"}, {"*.pdf"}},
        {{"--ext", ".pdf"}, {"*.pdf"}},
        {{"--ext", "*.pdf"}, {"*.pdf"}},
        {{"--ext=PDF"}, {"*.PDF"}},
        {{"--ext", "tar.gz"}, {"*.tar.gz"}},
        {{"--ext", "pdf,.docx,*.odt"}, {"*.pdf", "*.docx", "*.odt"}},
        {{"--ext", "pdf", "--ext", "docx"}, {"*.pdf", "*.docx"}},
        {{"--ext", "pdf,docx", "--ext=.pdf"}, {"*.pdf", "*.docx"}},
        {{"--ext", "*"}, {"*.*"}},
    };
    for (const auto& [options, patterns] : cases) {
        SCOPED_TRACE(testing::PrintToString(options));
        // "x" is appended as the PATH so that only the extension varies between cases.
        Args args = options;
        args.push_back("x");
        std::string error;
        const std::optional<ExtractPlan> plan = ParseExtractArguments(args, error);
        ASSERT_TRUE(plan) << error;
        EXPECT_EQ(plan->inputs.folderPatterns, patterns);
    }
    // Each refused value comes after a valid `--ext pdf`, which shows that one bad value fails the
    // whole parse. Refused forms include empty items, lone or trailing dots, wildcards other than
    // a leading "*.", slashes, blanks and a second wildcard.
    for (const std::string refused :
         {"", ",", "pdf,", ",pdf", "pdf,,docx", ".", "..pdf", "*.", "pdf.", "*.p?f", "p*f", "a/pdf",
          "pdf docx", "pdf\t", "*.*.pdf"}) {
        SCOPED_TRACE(refused);
        std::string error;
        EXPECT_FALSE(ParseExtractArguments({"--ext", "pdf", "--ext=" + refused, "x"}, error));
        EXPECT_EQ(error, "--ext needs an extension");
    }
}

TEST(ExtractPlanTest, EachUsageErrorSaysWhatIsWrong) {
    // Exact texts. An empty `--mode=` is a range error, while a missing separate value and an
    // empty `--output=` each have their own message. An overflowing number counts as not whole,
    // and a flag given a value is unknown. No prefix matching is done ("--modes"). `--help` does
    // not skip checking the options after it.
    const std::vector<std::pair<Args, std::string>> cases = {
        {{}, "no PATH given"},
        {{"--mode", "10", "x"}, "--mode must be a number from 0 to 9"},
        {{"--mode=", "x"}, "--mode must be a number from 0 to 9"},
        {{"--above", "1.5", "x"}, "--above must be a whole number"},
        {{"--below=99999999999", "x"}, "--below must be a whole number"},
        {{"--below"}, "--below needs a value"},
        {{"x", "--output"}, "--output needs a value"},
        {{"--output=", "x"}, "--output needs a file name"},
        {{"--xlsx", "", "x"}, "--xlsx needs a file name"},
        {{"--format", "xml", "x"}, "--format must be text, csv or jsonl"},
        {{"--files-from="}, "--files-from needs a file name (- for standard input)"},
        {{"--ext=", "x"}, "--ext needs an extension"},
        {{"--bogus", "x"}, "unknown option --bogus"},
        {{"--unique=yes", "x"}, "unknown option --unique=yes"},
        {{"--modes", "1", "x"}, "unknown option --modes"},
        {{"-0", "x"}, "-0 goes with --files-from"},
        {{"--files-from", "-", "-"},
         "standard input cannot be both the --files-from list and a PATH"},
        {{"--help", "--bogus"}, "unknown option --bogus"},
        {{"--help", "-0"}, "-0 goes with --files-from"},
    };
    for (const auto& [args, expected] : cases) {
        SCOPED_TRACE(testing::PrintToString(args));
        std::string error;
        // EXPECT_FALSE on the optional means no plan was returned.
        EXPECT_FALSE(ParseExtractArguments(args, error));
        EXPECT_EQ(error, expected);
    }
}

}  // namespace
}  // namespace tallistro
