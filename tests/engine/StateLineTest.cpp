// The state-line rule and the line fetch, including the vectorised scan against the
// byte-by-byte reference.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "BlockLists.h"
#include "StateCodeScan.h"
#include "StateCodes.h"

namespace tallistro {
namespace {

// One row of the rule table: the case's printable name, the line, and whether IsStateLine must
// accept it.
struct LineCase {
    const char* name;
    std::string line;
    bool isStateLine;
};
// Lets gtest print a parameter by its case name instead of dumping its bytes.
void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.name;
}

class IsStateLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(IsStateLineTest, FollowsTheCodeRule) {
    EXPECT_EQ(IsStateLine(GetParam().line), GetParam().isStateLine)
        << '"' << GetParam().line << '"';
}

// The table pins the rule: a listed uppercase two-letter code with an ASCII space on each side,
// anywhere in the line. A comma after the code, tabs, no-break spaces, lowercase, a third letter,
// or a line edge in place of a space all fail. The lambda names each instance after its case, so
// names must be unique identifiers.
INSTANTIATE_TEST_SUITE_P(
    Rule, IsStateLineTest,
    ::testing::Values(LineCase{"CodeBetweenSpaces", "Concord NH 03301", true},
                      LineCase{"DoubleSpacesAround", "Concord  NH  03301", true},
                      LineCase{"CommaBeforeIsFine", "Concord, NH 03301", true},
                      LineCase{"CommaAfterBreaksIt", "Concord, NH, 03301", false},
                      LineCase{"CodeAtLineEnd", "Concord NH", false},
                      LineCase{"CodeAtLineStart", "NH 03301", false},
                      LineCase{"PalauIsNotListed", "Koror PW 96940", false},
                      LineCase{"MilitaryCodesAreNotListed", "APO AE 09012", false},
                      LineCase{"MilitaryAA", "FPO AA 34001", false},
                      LineCase{"MilitaryAP", "FPO AP 96601", false},
                      LineCase{"LowerCase", "Concord nh 03301", false},
                      LineCase{"MixedCase", "Concord Nh 03301", false},
                      LineCase{"TabsAround", "Concord\tNH\t03301", false},
                      LineCase{"NoBreakSpacesAround",
                               "Concord\xC2\xA0NH\xC2\xA0"
                               "03301",
                               false},
                      LineCase{"TwoCodes", " NY NJ ", true},
                      LineCase{"JustTheWindow", " WY ", true},
                      LineCase{"ThreeLetters", "Concord NHX 03301", false},
                      LineCase{"WordThatIsACode", "MADE IN USA", true},
                      LineCase{"AnotherWord", "CALL ME NOW", true},
                      LineCase{"YetAnother", "YES OR NO", true}, LineCase{"Empty", "", false},
                      LineCase{"CodeAfterMultiByteText",
                               "Bj\xC3\xB6rk Caf\xC3\xA9 Seattle WA 98101", true},
                      LineCase{"CodeFarIntoALongLine",
                               std::string(1000, 'x') + " TX " + std::string(1000, 'y'), true},
                      LineCase{"SpacesOnlyLongLine", std::string(300, ' '), false}),
    [](const auto& param) { return std::string(param.param.name); });

// All 676 uppercase letter pairs are tried, each between "x" and "y" so only its own spaces border
// it. A line must match exactly when the code is in the list, and the list must hold 58 codes.
TEST(StateCodesTest, EveryListedCodeMakesAStateLineAndNothingElseDoes) {
    EXPECT_EQ(StateCodes.size(), 58u);
    int found = 0;
    for (char a = 'A'; a <= 'Z'; ++a) {
        for (char b = 'A'; b <= 'Z'; ++b) {
            const std::string code = std::string(" ") + a + b + " ";
            const bool listed =
                std::find(StateCodes.begin(), StateCodes.end(), code) != StateCodes.end();
            EXPECT_EQ(IsStateLine("x" + code + "y"), listed) << code;
            found += listed ? 1 : 0;
        }
    }
    EXPECT_EQ(found, 58);
}

// The vectorised scan must report the same first hit as the reference at every alignment
// and length, including windows straddling the vector block edges.
TEST(StateCodeScanTest, MatchesTheReferenceOnRandomTexts) {
    // A fixed seed makes any failing text repeat on every run.
    std::mt19937 random(12345);
    // Two spaces and the code letters make windows and near misses frequent; the lowercase
    // letters, CR, LF and comma make misses.
    const std::string alphabet = "  NHYAWPEZaxy\r\n,";
    for (int round = 0; round < 3000; ++round) {
        // Lengths run from 0 to 199, so empty and short texts are covered too.
        std::string text(random() % 200, ' ');
        for (char& c : text) {
            c = alphabet[random() % alphabet.size()];
        }
        // Shifting begin by 0 to 7 bytes moves the text across alignments, and std::min keeps
        // begin from passing end on a short text.
        const std::size_t offset = random() % 8;
        const char* begin = text.data() + std::min(offset, text.size());
        const char* end = text.data() + text.size();
        ASSERT_EQ(FindStateCode(begin, end), FindStateCodeScalar(begin, end)) << text;
    }
}

TEST(StateCodeScanTest, NeverReadsAWindowPastTheEnd) {
    // " NH" at the very end must not be completed by a byte beyond the range.
    const std::string text = std::string(64, 'x') + " NH  ";
    const char* begin = text.data();
    // The text is 69 bytes. Ending at 67 leaves " NH" with no space after it, so there is no hit
    // and the end pointer comes back. Ending at 68 admits one space, and the hit is reported at
    // the leading space, begin + 64.
    EXPECT_EQ(FindStateCode(begin, begin + text.size() - 2), begin + text.size() - 2);
    EXPECT_EQ(FindStateCode(begin, begin + text.size() - 1), begin + 64);
}

TEST(FetchLineTest, ReturnsTheLineWithCrLfOrNothing) {
    using test::FetchLine;
    using test::LineArray;
    // upper is the last valid index. FetchLine gives a line plus CR LF, and gives nothing for an
    // empty line or an index outside 0 to upper.
    const LineArray lines = {"first", "", "   ", "last"};
    const std::int64_t upper = 3;
    EXPECT_EQ(FetchLine(lines, 0, upper), "first\r\n");
    EXPECT_EQ(FetchLine(lines, 1, upper), "") << "an empty line contributes nothing";
    EXPECT_EQ(FetchLine(lines, 2, upper), "   \r\n") << "a line of spaces is not empty";
    EXPECT_EQ(FetchLine(lines, 3, upper), "last\r\n");
    EXPECT_EQ(FetchLine(lines, -1, upper), "");
    EXPECT_EQ(FetchLine(lines, upper + 1, upper), "");
    const LineArray none;
    for (std::int64_t index : {-1, 0, 1}) {
        // With no lines, upper is -1, so every index, even 0, is out of range.
        EXPECT_EQ(FetchLine(none, index, -1), "");
    }
}

}  // namespace
}  // namespace tallistro
