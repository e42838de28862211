// The ten modes: the worked example, the window rules, and the streaming form producing
// exactly the rows of the block-list form.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <string>
#include <vector>

#include "BlockLists.h"
#include "ExtractionMode.h"
#include "LineByLineBlocks.h"
#include "RowScanner.h"

namespace tallistro {
namespace {

using test::BlockList;
using test::ExtractAround;
using test::RowsOfBlocks;

// The example text: state lines 2 and 6, an empty line 3.
const std::string kExample =
    "John Smith\r\n12 Main St\r\nConcord NH 03301\r\n\r\nJane Doe\r\nPO Box 5\r\nAlbany NY 12207";

// Keeps every row ScanRows hands it, in call order, so the streamed output can be compared whole
// against RowsOfBlocks.
class CollectingSink final : public RowSink {
public:
    // The view is copied into an owned string, so a stored row does not depend on the scanner's
    // buffer after the call returns.
    void AppendRow(std::string_view row) override { rows.emplace_back(row); }
    std::vector<std::string> rows;
};

// Runs the streaming scanner over the whole text and returns its rows. This is the counterpart of
// RowsOfBlocks applied to ExtractAround with the same window.
std::vector<std::string> StreamedRows(std::string_view text, BlockWindow window) {
    CollectingSink sink;
    ScanRows(text, window, sink);
    return sink.rows;
}

TEST(ExtractModesTest, WorkedExample) {
    EXPECT_EQ(ExtractAround(kExample, {2, 0}),
              (BlockList{"John Smith\r\n12 Main St\r\nConcord NH 03301\r\n",
                         "Jane Doe\r\nPO Box 5\r\nAlbany NY 12207\r\n"}));
    EXPECT_EQ(ExtractAround(kExample, {3, 0}), ExtractAround(kExample, {2, 0}))
        << "line 3 is empty and line -1 does not exist";
    EXPECT_EQ(ExtractAround(kExample, {0, 1}),
              (BlockList{"Concord NH 03301\r\n", "Albany NY 12207\r\n"}));
    EXPECT_EQ(ExtractAround(kExample, {1, 1}),
              (BlockList{"12 Main St\r\nConcord NH 03301\r\n", "PO Box 5\r\nAlbany NY 12207\r\n"}));
}

// The pick list as users see it and as stored settings name it: written out here, not taken
// from the code's own table, so a changed caption or window cannot pass unnoticed.
TEST(ExtractModesTest, TheTenModesAreTheseCaptionsAndWindowsInOrder) {
    // A caption with the window its mode must give when the user's counts are ignored.
    struct Expected {
        const char* caption;
        BlockWindow window;
    };
    const Expected expected[] = {
        {"Extract state abbreviation line and X line(s) above and Y line(s) below", {0, 0}},
        {"Extract entire line which contains state abbreviation", {0, 0}},
        {"Extract state abbreviation line and 1 line above", {1, 0}},
        {"Extract state abbreviation line and 2 lines above", {2, 0}},
        {"Extract state abbreviation line and 3 lines above", {3, 0}},
        {"Extract state abbreviation line and 1 line below", {0, 1}},
        {"Extract state abbreviation line and 2 lines below", {0, 2}},
        {"Extract state abbreviation line and 3 lines below", {0, 3}},
        {"Extract state abbreviation line and 3 lines above and 1 line below", {3, 1}},
        {"Extract state abbreviation line and 1 line above and 1 line below", {1, 1}},
    };
    // Asserted first so the loop below cannot index past the end of kExtractionModes.
    ASSERT_EQ(kExtractionModes.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].caption);
        EXPECT_EQ(kExtractionModes[i].caption, expected[i].caption);
        // Only the first mode takes the user's above and below counts.
        EXPECT_EQ(kExtractionModes[i].userCounts, i == 0);
        // Called with user counts 4 and 5: mode 0 returns {4, 5}, and every other mode ignores
        // them and returns its fixed window, for example {2, 0} at index 3.
        EXPECT_EQ(WindowFor(kExtractionModes[i], 4, 5),
                  (i == 0 ? BlockWindow{4, 5} : expected[i].window));
    }
}

TEST(ExtractModesTest, CaptionsAreTheListInOrder) {
    EXPECT_EQ(kExtractionModes[0].caption, kCaptionXAboveYBelow);
    EXPECT_TRUE(kExtractionModes[0].userCounts);
    const auto mode =
        FindModeByCaption("Extract state abbreviation line and 3 lines above and 1 line below");
    ASSERT_TRUE(mode.has_value());
    EXPECT_EQ(mode->window, (BlockWindow{3, 1}));
    // An empty caption matches nothing, and neither does a listed caption in lower case, so lookup
    // needs the exact text.
    EXPECT_FALSE(FindModeByCaption("").has_value());
    EXPECT_FALSE(
        FindModeByCaption("extract entire line which contains state abbreviation").has_value());
    EXPECT_EQ(WindowFor(kExtractionModes[0], 4, 5), (BlockWindow{4, 5}));
    EXPECT_EQ(WindowFor(kExtractionModes[3], 4, 5), (BlockWindow{2, 0}));
}

// Name is used only as the test's name and printed form; blocks is the expected output for text
// under window.
struct WindowCase {
    const char* name;
    std::string text;
    BlockWindow window;
    BlockList blocks;
};
// Lets gtest print a failing parameter as its case name instead of dumping the struct's bytes.
void PrintTo(const WindowCase& c, std::ostream* os) {
    *os << c.name;
}

class ExtractAroundTest : public ::testing::TestWithParam<WindowCase> {};

TEST_P(ExtractAroundTest, GivesTheBlocks) {
    const WindowCase& c = GetParam();
    EXPECT_EQ(ExtractAround(c.text, c.window), c.blocks);
    // The same expected blocks are checked against the reference line-by-line rule, so the two
    // implementations are held to one table.
    EXPECT_EQ(test::LineByLineBlocks(c.text, c.window), c.blocks);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, ExtractAroundTest,
    ::testing::Values(
        WindowCase{"EmptyText", "", {3, 1}, {}},
        WindowCase{"NoStateLine", "a\r\nb\r\nc", {3, 1}, {}},
        WindowCase{"LfAloneIsNotASeparator",
                   "Ann\nDover DE 19901\nx",
                   {1, 1},
                   {"Ann\nDover DE 19901\nx\r\n"}},
        WindowCase{
            "LoneCrStaysInItsLine", "Ann\rDover DE 19901", {1, 0}, {"Ann\rDover DE 19901\r\n"}},
        WindowCase{
            "FirstLineWithThreeAbove", "Dover DE 19901\r\nb", {3, 0}, {"Dover DE 19901\r\n"}},
        WindowCase{"LastLineWithThreeBelow", "a\r\nDover DE 19901", {0, 3}, {"Dover DE 19901\r\n"}},
        WindowCase{"AdjacentStateLinesEachGetABlock",
                   "top\r\nA NY 1\r\nB NJ 2\r\nend",
                   {1, 1},
                   {"top\r\nA NY 1\r\nB NJ 2\r\n", "A NY 1\r\nB NJ 2\r\nend\r\n"}},
        WindowCase{"NegativeCountsMeanNone",
                   "a\r\nb\r\nDover DE 19901\r\nc\r\nd\r\ne",
                   {-5, 2},
                   {"Dover DE 19901\r\nc\r\nd\r\n"}},
        WindowCase{"ZeroCountsGiveTheLineAlone",
                   "a\r\nDover DE 19901\r\nc",
                   {0, 0},
                   {"Dover DE 19901\r\n"}},
        WindowCase{"LargeCountCutAtTheStart",
                   "a\r\nb\r\nDover DE 19901",
                   {7, 0},
                   {"a\r\nb\r\nDover DE 19901\r\n"}},
        WindowCase{"HugeCountsDoNotOverflow",
                   "a\r\nDover DE 19901\r\nb",
                   {INT32_MAX, INT32_MAX},
                   {"a\r\nDover DE 19901\r\nb\r\n"}},
        WindowCase{"MinimumCounts",
                   "a\r\nDover DE 19901\r\nb",
                   {INT32_MIN, INT32_MIN},
                   {"Dover DE 19901\r\n"}},
        WindowCase{"TrailingCrLfAddsNothing",
                   "a\r\nDover DE 19901\r\n",
                   {1, 3},
                   {"a\r\nDover DE 19901\r\n"}},
        WindowCase{"EmptyLinesSkippedNotWidened",
                   "x\r\n\r\n\r\nDover DE 19901\r\n\r\ny",
                   {2, 1},
                   {"Dover DE 19901\r\n"}},
        WindowCase{
            "SpacesLineIsTaken", "  \r\nDover DE 19901", {1, 0}, {"  \r\nDover DE 19901\r\n"}},
        WindowCase{"CrBeforeCrLf",
                   "a\r\r\nDover DE 19901\r\n\r\nb",
                   {1, 2},
                   {"a\r\r\nDover DE 19901\r\nb\r\n"}},
        WindowCase{"StateLineInNeighboursWindow",
                   "A NY 1\r\nx\r\nB NJ 2",
                   {2, 2},
                   {"A NY 1\r\nx\r\nB NJ 2\r\n", "A NY 1\r\nx\r\nB NJ 2\r\n"}}),
    [](const auto& param) { return std::string(param.param.name); });

// Each block is split at CRLF into rows, and one empty row follows every block: two blocks holding
// three lines give five rows.
TEST(ExtractModesTest, RowsEndEveryBlockWithAnEmptyRow) {
    const BlockList blocks = {"John Smith\r\nConcord NH 03301\r\n", "x\r\n"};
    EXPECT_EQ(RowsOfBlocks(blocks),
              (std::vector<std::string>{"John Smith", "Concord NH 03301", "", "x", ""}));
}

// The scanner must give exactly the blocks of the line-by-line rule, and the streaming rows
// must be exactly the rows of the block list, on every window, on hand-made and random texts.
TEST(RowScannerTest, AgreesWithTheLineByLineRule) {
    // Hand-made edge texts: empty, trailing CRLF, lone LF and CR, a CR before CRLF, and multibyte
    // UTF-8 next to a state token.
    std::vector<std::string> texts = {
        "",
        kExample,
        kExample + "\r\n",
        "Concord NH 03301",
        "\r\n\r\nConcord NH 03301\r\n\r\n",
        "A NY 1\r\nB NJ 2\r\nC CT 3\r\n",
        "a\nb NH c\nd\r\ne",
        "x\r\r\n\n NH \r\n\r",
        "\xC3\xA9 NH \xC3\xA9\r\nline\r\n",
    };
    // A fixed seed gives the same random texts on every run, so a failure can be repeated.
    std::mt19937 random(7);
    // Pieces mix separators with state-like and near-state tokens, so joins can form a CRLF across
    // two pieces ("\r" then "\n") and make or break state lines.
    const std::vector<std::string> pieces = {" NH ", "\r\n",   "\r",   "\n",       "word", " ",
                                             "",     "x TX y", " nh ", "\r\n\r\n", "AB"};
    // 300 texts of 0 to 39 pieces each.
    for (int i = 0; i < 300; ++i) {
        std::string text;
        for (int k = static_cast<int>(random() % 40); k > 0; --k) {
            text += pieces[random() % pieces.size()];
        }
        texts.push_back(text);
    }
    // Windows cover zero, one-sided, wide, negative and both integer extremes.
    const std::vector<BlockWindow> windows = {
        {0, 0},        {1, 0}, {0, 1}, {3, 1}, {2, 3}, {7, 7}, {-5, 2}, {INT32_MAX, INT32_MAX},
        {INT32_MIN, 0}};
    for (const std::string& text : texts) {
        for (BlockWindow window : windows) {
            // The line-by-line rule is the reference. ASSERT stops at the first mismatch, and the
            // message gives the window and the text.
            const BlockList blocks = test::LineByLineBlocks(text, window);
            ASSERT_EQ(ExtractAround(text, window), blocks)
                << "window " << window.above << "/" << window.below << " text: " << text;
            // Streaming must yield exactly the rows of the reference blocks, empty row after each
            // block included.
            ASSERT_EQ(StreamedRows(text, window), RowsOfBlocks(blocks))
                << "window " << window.above << "/" << window.below << " text: " << text;
        }
    }
}

// The two state lines sit at the very start and very end of roughly 20,000 filler lines. The last
// has no CRLF, so the scanner must carry a final unterminated line through to the end.
TEST(RowScannerTest, FindsStateLinesNearTheEndOfALargeText) {
    std::string text;
    for (int i = 0; i < 20000; ++i) {
        text += "filler line number " + std::to_string(i) + "\r\n";
    }
    text = "Start ME 04401\r\n" + text + "End WY 82001";
    const auto rows = StreamedRows(text, {0, 0});
    // Exactly four rows: each state line as its own block plus its empty row, with no filler line
    // taken.
    EXPECT_EQ(rows, (std::vector<std::string>{"Start ME 04401", "", "End WY 82001", ""}));
}

}  // namespace
}  // namespace tallistro
