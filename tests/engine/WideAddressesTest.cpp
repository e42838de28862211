// The wider rule: the forms of real addresses it must take with their fields, the near
// misses it must leave, and that it only ever adds blocks to those of the plain rule.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "BlockRecordSink.h"
#include "RowScanner.h"
#include "StateLineFields.h"
#include "WideAddresses.h"

namespace tallistro {
namespace {

// Checks the wider state-line rule (kWide) against ScanRows. Scan runs the scanner with a given
// window and rule, and collects each block by its state line number, together with the fields
// ParseBlockFields reads under the same rule. Table tests give real address forms that must yield
// exactly one block with the expected city, state, ZIP, ZIP+4 and flags, and near misses that must
// yield none. A random test checks that every block found by the plain rule StateLineRule{} is
// also found, unchanged, by the wider rule, and that any extra block is flagged "wide". The last
// test checks FindFiveDigitRun and its portable twin against a reference scan.
struct FoundBlock {
    std::vector<std::string> rows;
    std::string city, state, zip, zip4, flags;
};

// Blocks by state line number, with their fields read under the same rule.
std::map<std::uint64_t, FoundBlock> Scan(std::string_view text, BlockWindow window,
                                         StateLineRule rule) {
    // A local sink that turns each delivered block into a FoundBlock keyed by the block's line
    // number.
    class Collector final : public BlockRecordSink {
    public:
        explicit Collector(StateLineRule rule) : m_rule(rule) {}
        std::map<std::uint64_t, FoundBlock> blocks;

    private:
        void Block(const BlockRecordView& record) override {
            const StateLineFields fields = ParseBlockFields(record, m_rule);
            // operator[] creates an empty entry on first use. An entry whose rows are already
            // filled therefore means a second block reported for the same line.
            FoundBlock& block = blocks[record.line];
            EXPECT_TRUE(block.rows.empty()) << "one block per line, line " << record.line;
            block.rows.assign(record.lines.begin(), record.lines.end());
            block.city = fields.city;
            block.state = fields.state;
            block.zip = fields.zip;
            block.zip4 = fields.zip4;
            // Flag names are joined with ";", which gives strings like "no_zip;wide" that the
            // tests compare whole.
            block.flags = FlagNames(fields.flags, ";");
        }
        StateLineRule m_rule;
    } collector(rule);
    // The sink is opened on a document before scanning, and the map is moved out once ScanRows
    // returns.
    collector.BeginDocument("t");
    ScanRows(text, window, collector, rule);
    return std::move(collector.blocks);
}

// The state code table with the rule's second field set. The plain rule used for comparison is the
// default StateLineRule{}.
constexpr StateLineRule kWide{&kStateCodeTable, true};

struct FormCase {
    const char* name;
    std::string text;  // the state line first; a ZIP may follow on the next lines
    std::string city, state, zip, zip4, flags;
};

// Window {0, 2} lets the scan reach a ZIP one or two lines below the state line. With {0, 0}, as
// in the test further down, that ZIP is not taken. PlainLineKeepsItsFields shows that a line the
// plain rule already accepts keeps the plain reading (Boston, MA) with no "wide" flag, even though
// a wider match (Salem, Oregon) follows. TenSeparators counts ", ; : ' | / ( ) -" and one blank as
// ten.
TEST(WideAddressesTest, TakesTheFormsOfRealAddressesWithTheirFields) {
    const std::vector<FormCase> cases = {
        {"TabSeparatedCells", "Lebanon\tMO\t65536", "Lebanon", "MO", "65536", "", "wide"},
        {"QuotedCsvCells", "\"Indianapolis\",\"IN\",\"46205\"", "Indianapolis", "IN", "46205", "",
         "wide"},
        {"NameInTitleCase", "Detroit, Michigan 48226", "Detroit", "MI", "48226", "", "wide"},
        {"NameInCapitals", "CHICAGO, ILLINOIS 60602", "CHICAGO", "IL", "60602", "", "wide"},
        {"NameOfTwoWordsWithTwoBlanks", "Albany, New  York 12207", "Albany", "NY", "12207", "",
         "wide"},
        {"NameWithLowerCaseOf", "Washington, District of Columbia 20001-1234", "Washington", "DC",
         "20001", "1234", "wide"},
        {"WestVirginiaNotVirginia", "Wheeling, West Virginia 26003", "Wheeling", "WV", "26003", "",
         "wide"},
        {"CommaAfterCode", "Detroit, MI, 48226 View Map", "Detroit", "MI", "48226", "", "wide"},
        {"PeriodAfterCode", "Naperville, IL. 60563", "Naperville", "IL", "60563", "", "wide"},
        {"DottedAbbreviation", "Portsmouth, N.H. 03801 USA", "Portsmouth", "NH", "03801", "",
         "wide"},
        {"DottedDistrict", "Washington, D.C. 20549", "Washington", "DC", "20549", "", "wide"},
        {"AbbreviationWithBlank", "Charleston, W. Va. 25301", "Charleston", "WV", "25301", "",
         "wide"},
        {"AbbreviationInCapitals", "Sacramento, CALIF. 95814", "Sacramento", "CA", "95814", "",
         "wide"},
        {"TitleCaseCode", "Huntsville, Al 35801", "Huntsville", "AL", "35801", "", "wide"},
        {"NoBreakSpace", "Naperville, IL\xC2\xA0 60563", "Naperville", "IL", "60563", "", "wide"},
        {"NbspText", "Little&nbsp;Rock,&nbsp;AR&nbsp;72211", "Little&nbsp;Rock", "AR", "72211", "",
         "wide"},
        {"NoSpaceBeforeCode", "Homestead,PA 15120", "Homestead", "PA", "15120", "", "wide"},
        {"CodeAtLineStart", "CA 94110-1914 USA", "", "CA", "94110", "1914", "wide"},
        {"TenSeparators", "Salem, OR,;:'|/()- 97301", "Salem", "OR", "97301", "", "wide"},
        {"ZipOnTheNextLine", "Orem, UT\r\n84059", "Orem", "UT", "84059", "", "wide"},
        {"ZipAfterOneBlankLine", "Scurry, TX  \r\n\r\n  75158", "Scurry", "TX", "75158", "",
         "wide"},
        {"StreetDirectionBeforeTheRealState", "90 K St. NE Suite 100\tWashington\tDC\t20002",
         "Washington", "DC", "20002", "", "wide"},
        {"CityPastCellsWithoutLetters", "Statesboro,912-243-9453,,912-243-9452,GA,,30458,x",
         "Statesboro", "GA", "30458", "", "wide"},
        {"CityAfterAnEscapedLineBreak", R"("Suite 220\nSpringfield, Illinois 62701")",
         "Springfield", "IL", "62701", "", "wide"},
        {"CityAfterABareCarriageReturn", "Parkland,\rFlorida 33067", "Parkland", "FL", "33067", "",
         "wide"},
        {"CityAfterABreakTag", "131 E. Eden<BR>Fresno, Cal. 93701", "Fresno", "CA", "93701", "",
         "wide"},
        {"CityAfterTheLastMiddleDot",
         "Chamber \xC2\xB7 5534 W. Belmont Ave \xC2\xB7 \xE2\x80\x8B"
         "Chicago, Illinois 60641",
         "Chicago", "IL", "60641", "", "wide"},
        {"PlainLineKeepsItsFields", "Boston, MA 02108 and Salem, Oregon 97301", "Boston", "MA",
         "02108", "", ""},
    };
    for (const FormCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto blocks = Scan(c.text, {0, 2}, kWide);
        ASSERT_EQ(blocks.size(), 1u);
        const auto& [line, block] = *blocks.begin();
        // Line numbers start at 1, and a block is keyed by its state line even when its ZIP lies
        // on a later line.
        EXPECT_EQ(line, 1u) << "the token's line is the state line";
        EXPECT_EQ(block.city, c.city);
        EXPECT_EQ(block.state, c.state);
        EXPECT_EQ(block.zip, c.zip);
        EXPECT_EQ(block.zip4, c.zip4);
        EXPECT_EQ(block.flags, c.flags);
    }
}

// Each text sits one step past an accepted form. ElevenSeparators adds one blank to the ten
// accepted above, and TwoBlankLines adds one blank line to ZipAfterOneBlankLine.
// MilitaryWithoutTheOption fails only because kWide's table lacks the military codes.
TEST(WideAddressesTest, LeavesNearMisses) {
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"LowerCaseCode", "zip codes 97223 or 97224"},
        {"MessageId", "Message-ID: <NY.10036@mail.example.com>"},
        {"BookListNumber", "Order list CA-94110.2 of 1998"},
        {"LongerNumber", "Part MA-02108-12345"},
        {"ForeignPrefix", "Portland, Oregon 12345"},
        {"NoSeparator", "NY10036X"},
        {"LetterAfterZip", "Concord, Nh 03301X"},
        {"CodeInsideAWord", "MOCA, 94110 and ANNH 03301"},
        {"NameInsideAWord", "Kansas, no: Arkansas 67202"},
        {"ElevenSeparators", "Salem, OR,;:'|/()-  97301"},
        {"WordsBetween", "Concord, Nh near 03301"},
        {"TwoBlankLines", "Orem, UT\r\n\r\n\r\n84059"},
        {"WordBeforeTheNextLineZip", "Orem, UT\r\nZIP 84059"},
        {"MilitaryWithoutTheOption", "APO, Ae 09213"},
        {"MixedCaseName", "Detroit, MICHigan 48226"},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(Scan(text, {0, 0}, kWide).empty());
    }
}

// The same text yields a block once the table includes military codes, and the code is upper-cased
// to "AE".
TEST(WideAddressesTest, MilitaryCodesCountWithTheOption) {
    const StateLineRule military{&kStateAndMilitaryCodeTable, true};
    const auto blocks = Scan("APO, Ae 09213-5080", {0, 0}, military);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks.begin()->second.state, "AE");
    EXPECT_EQ(blocks.begin()->second.zip4, "5080");
}

// With window {0, 0}, the block holds only its state line and the ZIP on the next line is not
// read. The state and city still come from the line, and the missing ZIP is flagged "no_zip" next
// to "wide".
TEST(WideAddressesTest, ALineBeyondTheBlockStillNamesItsState) {
    const auto blocks = Scan("Orem, UT\r\n84059", {0, 0}, kWide);
    ASSERT_EQ(blocks.size(), 1u);
    const FoundBlock& block = blocks.begin()->second;
    EXPECT_EQ(block.rows, (std::vector<std::string>{"Orem, UT"}));
    EXPECT_EQ(block.state, "UT");
    EXPECT_EQ(block.city, "Orem");
    EXPECT_EQ(block.zip, "");
    EXPECT_EQ(block.flags, "no_zip;wide");
}

// Random texts made of the pieces addresses and their near misses are made of: whatever the
// wider rule adds, every plain block is still there, unchanged.
TEST(WideAddressesTest, OnlyAddsToThePlainBlocks) {
    const std::vector<std::string> pieces = {
        " ",     "\t",    ", ",    ".",     "\r\n", "\r\n\r\n", "\xC2\xA0", "&nbsp;",
        "NH",    "Nh",    "OR",    "or",    "N.H.", "W. Va.",   "Oregon",   "New York",
        "03301", "97301", "12207", "12345", "0330", "033011",   "-1234",    "Concord",
        " NH ",  " OR ",  "\"",    "@",     "x",    "\r",       "\n",       "(",
    };
    // The fixed seed keeps the 300 texts of 80 random pieces each reproducible. SCOPED_TRACE logs
    // the full text of any failing round.
    std::mt19937 random(20261213);
    std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
    for (int round = 0; round < 300; ++round) {
        std::string text;
        for (int k = 0; k < 80; ++k) {
            text += pieces[pick(random)];
        }
        SCOPED_TRACE(text);
        // Both a zero window and a wider one are tried, because the rows a block holds depend on
        // the window.
        for (const BlockWindow window : {BlockWindow{0, 0}, BlockWindow{2, 1}}) {
            const auto plain = Scan(text, window, StateLineRule{});
            const auto wide = Scan(text, window, kWide);
            // Each plain block must appear at the same line under the wider rule with identical
            // rows, so widening never drops or reshapes a block.
            for (const auto& [line, block] : plain) {
                const auto found = wide.find(line);
                ASSERT_NE(found, wide.end()) << "plain line " << line << " lost";
                EXPECT_EQ(found->second.rows, block.rows);
            }
            // Any block only the wider rule finds must carry the "wide" flag, so its origin can
            // always be told.
            for (const auto& [line, block] : wide) {
                if (!plain.contains(line)) {
                    EXPECT_NE(block.flags.find("wide"), std::string::npos) << "line " << line;
                }
            }
        }
    }
}

TEST(WideAddressesTest, FindsRunsOfExactlyFiveDigitsAcrossEveryLoad) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> digitOrNot(0, 9);
    for (int round = 0; round < 200; ++round) {
        // Texts grow by three bytes per round, from 1 to 598 bytes, so every length class appears
        // across the 200 rounds.
        std::string text(static_cast<std::size_t>(1 + round * 3), 'a');
        for (char& c : text) {
            // Values 0 to 5 of the 0 to 9 draw give a digit, about 60 percent, which makes runs of
            // every length, including runs longer than five, common.
            c = digitOrNot(random) < 6 ? static_cast<char>('0' + digitOrNot(random)) : ' ';
        }
        // The reference scan: exactly five digits, with no digit just before or just after. Six
        // digits in a row therefore contain no run start.
        auto isRunStart = [&](std::size_t at) {
            if (at + 5 > text.size()) {
                return false;
            }
            for (std::size_t k = 0; k < 5; ++k) {
                if (!std::isdigit(static_cast<unsigned char>(text[at + k]))) {
                    return false;
                }
            }
            return (at == 0 || !std::isdigit(static_cast<unsigned char>(text[at - 1]))) &&
                   (at + 5 == text.size() ||
                    !std::isdigit(static_cast<unsigned char>(text[at + 5])));
        };
        // Start points grow by about half each step (0, 1, 2, 4, 7, 11, ...) and include
        // text.size() itself. When no run is found, both functions must return text.size().
        for (std::size_t from = 0; from <= text.size(); from += 1 + from / 2) {
            std::size_t expected = from;
            while (expected < text.size() && !isRunStart(expected)) {
                ++expected;
            }
            EXPECT_EQ(FindFiveDigitRun(text, from), std::min(expected, text.size()))
                << "size " << text.size() << " from " << from;
            EXPECT_EQ(FindFiveDigitRunPortable(text, from), std::min(expected, text.size()))
                << "size " << text.size() << " from " << from;
        }
    }
}

}  // namespace
}  // namespace tallistro
