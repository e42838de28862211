// The parts of a state line (city, code, ZIP, ZIP+4, flags), the street and name around it,
// the ZIP-prefix table they are checked against, and the military codes option.

#include <gtest/gtest.h>

#include <string>

#include "BlockLists.h"
#include "ContactLines.h"
#include "RowScanner.h"
#include "StateLineFields.h"
#include "ZipPrefixes.h"

namespace tallistro {
namespace {

// One expected parse: the input line, whether the table with the military codes is used, and the
// fields it must give; flags are compared as FlagNames joined by ";", so "" means no flag was
// raised.
struct FieldsCase {
    const char* name;
    std::string line;
    bool military;
    std::string city, state, zip, zip4, flags;
};

// Each case shows one rule of the parser. The last code followed by a ZIP wins, so "Portland OR ME
// 04101" gives ME with the city "Portland OR". With no ZIP anywhere, the first code is taken and
// no_zip is raised. A ZIP is exactly five digits, and a ZIP+4 needs four digits after one of the
// accepted dashes. The city starts after the last separator before the code and is trimmed of
// blanks, commas and format characters.
TEST(StateLineFieldsTest, ParsesTheShapesOfRealStateLines) {
    const std::vector<FieldsCase> cases = {
        {"StreetCityStateZip", "123 Main St, Springfield, IL 62701", false, "Springfield", "IL",
         "62701", "", ""},
        {"TwoSpacesAndZip4", "Boston, MA  02111-1307", false, "Boston", "MA", "02111", "1307", ""},
        {"PlainCity", "Concord NH 03301", false, "Concord", "NH", "03301", "", ""},
        {"CommaAfterCode", "Concord NH , 03301", false, "Concord", "NH", "03301", "", ""},
        {"TabBeforeZip", "Concord NH \t03301", false, "Concord", "NH", "03301", "", ""},
        {"NoBreakSpaceBeforeZip",
         "Concord NH \xC2\xA0"
         "03301",
         false, "Concord", "NH", "03301", "", ""},
        {"TrailingCommaAndBlanksOnCity", "  Concord ,  NH 03301", false, "Concord", "NH", "03301",
         "", ""},
        {"ZipThenPeriod", "New York NY 10036.", false, "New York", "NY", "10036", "", ""},
        {"SixDigitsAreNoZip", "Apt NY 123456", false, "Apt", "NY", "", "", "no_zip"},
        {"ShortZip4IsLeftOut", "Boston MA 02111-13", false, "Boston", "MA", "02111", "", ""},
        {"Zip4AfterAnEnDash",
         "Seal Beach CA 90740\xE2\x80\x93"
         "5600",
         false, "Seal Beach", "CA", "90740", "5600", ""},
        {"Zip4AfterAUnicodeHyphen",
         "Seal Beach CA 90740\xE2\x80\x90"
         "5600",
         false, "Seal Beach", "CA", "90740", "5600", ""},
        {"Zip4AfterAMinusSign",
         "Seal Beach CA 90740\xE2\x88\x92"
         "5600",
         false, "Seal Beach", "CA", "90740", "5600", ""},
        {"NoZip4AfterAnotherSymbol",
         "Seal Beach CA 90740\xE2\x80\xA6"
         "5600",
         false, "Seal Beach", "CA", "90740", "", ""},
        {"TwoCommasBeforeCode", "Concord NH ,, 03301", false, "Concord", "NH", "", "", "no_zip"},
        {"NoZipMixedCase", "Scurry, TX is where we met", false, "Scurry", "TX", "", "", "no_zip"},
        {"LastCodeWithAZipWins", "Portland OR ME 04101", false, "Portland OR", "ME", "04101", "",
         ""},
        {"FirstCodeWhenNoneHasAZip", "Send it OR ME later", false, "Send it", "OR", "", "",
         "no_zip"},
        {"CapitalsWithoutZip", "PLEASE RSVP IN ADVANCE OR CALL ME", false, "PLEASE RSVP", "IN", "",
         "", "no_zip;capitals"},
        {"LicenceCapitals", "THE SOFTWARE IS PROVIDED AS IS", false, "THE SOFTWARE IS PROVIDED",
         "AS", "", "", "no_zip;capitals"},
        {"CapitalsWithZipAreAnAddress", "WASHINGTON DC 20515", false, "WASHINGTON", "DC", "20515",
         "", ""},
        {"MixedCaseIsNotCapitals", "Olympus MO 230 MB", false, "Olympus", "MO", "", "", "no_zip"},
        {"OneCapitalWordIsTooFew", "X ME GO", false, "X", "ME", "", "", "no_zip"},
        {"HalfInCapitalsIsBelowTheBar", "CALL ME now", false, "CALL", "ME", "", "", "no_zip"},
        {"ZipOfAnotherState", "Beverly Hills NH 90210", false, "Beverly Hills", "NH", "90210", "",
         "zip_state_mismatch"},
        {"ProseWithANumber", "see PR 12201 for details", false, "see", "PR", "12201", "",
         "zip_state_mismatch"},
        {"NonAsciiCity", "Caf\xC3\xA9 Bj\xC3\xB6rk Seattle WA 98101", false,
         "Caf\xC3\xA9 Bj\xC3\xB6rk Seattle", "WA", "98101", "", ""},
        {"MilitaryOffIsNoStateLine", "APO AE 09012", false, "", "", "", "", ""},
        {"MilitaryOnAE", "APO AE 09012", true, "APO", "AE", "09012", "", ""},
        {"MilitaryOnAP", "FPO AP 96601-1234", true, "FPO", "AP", "96601", "1234", ""},
        {"MilitaryOnAA", "DPO AA 34001", true, "DPO", "AA", "34001", "", ""},
        {"MilitaryZipOfAnotherKind", "APO AE 34001", true, "APO", "AE", "34001", "",
         "zip_state_mismatch"},
        {"MilitaryOnKeepsStates", "Concord NH 03301", true, "Concord", "NH", "03301", "", ""},
        {"CityAfterTheLastMiddleDot",
         "Belmont-Central Chamber of Commerce \xC2\xB7 5534 W. Belmont Avenue \xC2\xB7 Chicago IL "
         "60641",
         false, "Chicago", "IL", "60641", "", ""},
        {"CityAfterABullet", "Main Office \xE2\x80\xA2 Concord NH 03301", false, "Concord", "NH",
         "03301", "", ""},
        {"CityAfterABar", "Call 603-555-1212 | Concord NH 03301", false, "Concord", "NH", "03301",
         "", ""},
        {"CityAfterASemicolon", "Suite 5; Concord NH 03301", false, "Concord", "NH", "03301", "",
         ""},
        {"CityAfterATab", "12 Main St\tConcord NH 03301", false, "Concord", "NH", "03301", "", ""},
        {"LastOfMixedSeparators", "a, b \xE2\x80\xA2 c | d; Concord NH 03301", false, "Concord",
         "NH", "03301", "", ""},
        {"SeparatorRightBeforeTheCode", "Chicago \xC2\xB7 IL 60641", false, "Chicago", "IL",
         "60641", "", ""},
        {"CharacterReferenceIsPartOfTheCity", "Little&nbsp;Rock AR 72211", false,
         "Little&nbsp;Rock", "AR", "72211", "", ""},
        {"ZeroWidthSpaceBeforeTheCity",
         "Avenue \xC2\xB7 \xE2\x80\x8B"
         "Chicago IL 60641",
         false, "Chicago", "IL", "60641", "", ""},
        {"FormatCharactersAtTheCitysEdges",
         "\xEF\xBB\xBF\xE2\x80\x8D"
         "Concord\xE2\x81\xA0\xE2\x80\x8C NH 03301",
         false, "Concord", "NH", "03301", "", ""},
        {"FormatCharacterBeforeTheZip",
         "Concord NH \xE2\x80\x8B"
         "03301-1234",
         false, "Concord", "NH", "03301", "1234", ""},
    };
    // SCOPED_TRACE puts the case's name on every failure inside the loop, so one failing row is
    // told from the others.
    for (const FieldsCase& c : cases) {
        SCOPED_TRACE(c.name);
        // CodeTableFor(false) leaves AA, AE and AP out, so "APO AE 09012" is then no state line at
        // all and every field stays empty.
        const StateLineFields fields = ParseStateLine(c.line, CodeTableFor(c.military));
        EXPECT_EQ(fields.city, c.city);
        EXPECT_EQ(fields.state, c.state);
        EXPECT_EQ(fields.zip, c.zip);
        EXPECT_EQ(fields.zip4, c.zip4);
        // Flags come out in a fixed order, as "no_zip;capitals" shows; an empty string means no
        // flag.
        EXPECT_EQ(FlagNames(fields.flags, ";"), c.flags);
        // HasMatchingZip must hold exactly when a ZIP was found and no flag was raised; "Beverly
        // Hills NH 90210" has a ZIP, but zip_state_mismatch makes it false.
        EXPECT_EQ(HasMatchingZip(fields), !c.zip.empty() && c.flags.empty());
    }
}

TEST(StateLineFieldsTest, CodesAreFoundAtEveryOffset) {
    // Lines are searched 16 places at a time: a code (and the ZIP after it) must be found
    // wherever it falls, in a step, across two or in the last bytes.
    for (std::size_t at = 0; at <= 40; ++at) {
        // `after` takes 0, 5, 10, 15 and 20; for 5 and 15, blanks and a "z" follow the ZIP, so the
        // ZIP is also found when text comes after it.
        for (std::size_t after = 0; after <= 20; after += 5) {
            SCOPED_TRACE(std::to_string(at) + " bytes before the code, " + std::to_string(after) +
                         " after the ZIP");
            const std::string before(at, 'x');
            // For example, at=3 and after=5 give "xxx OR yyyyy NH 03301     z": OR has no ZIP
            // after it and NH has one, so NH must win wherever the 16-byte steps fall.
            const std::string line = before + " OR " + std::string(after, 'y') + " NH 03301" +
                                     (after % 10 == 0 ? "" : std::string(after, ' ') + "z");
            // Called without a table argument; only ordinary state codes appear here.
            const StateLineFields fields = ParseStateLine(line);
            EXPECT_EQ(fields.state, "NH") << "the last code followed by a ZIP";
            EXPECT_EQ(fields.zip, "03301");
            // No ZIP is present, so the first and only code, ME, is taken and the city is
            // everything before it. The x's hold no separator, so the city equals `before`, and it
            // is empty when at is 0.
            const std::string prose = before + " ME " + std::string(after, 'y');
            const StateLineFields noZip = ParseStateLine(prose);
            EXPECT_EQ(noZip.state, "ME");
            EXPECT_EQ(noZip.city, before);
        }
    }
}

// The state line is last in the block. The street is the nearest line above it that reads as a
// delivery line: a house number, a PO box, a rural route or a suite. A numbered street above a
// suite wins, and a line of notes between them is skipped. The name is the line just above the
// street. Another state line on the way stops either search, which leaves that field empty.
TEST(ContactLinesTest, TheStreetIsTheNearestDeliveryLineAboveAndTheNameTheLineAboveIt) {
    struct Case {
        const char* name;
        std::vector<std::string_view> lines;  // the block, its state line last
        const char* street;
        const char* personOrFirm;
    };
    const std::vector<Case> cases = {
        {"NameStreetCity",
         {"Jane Doe", "12 Main Street", "Concord NH 03301"},
         "12 Main Street",
         "Jane Doe"},
        {"LettersAndHalves", {"Acme", "1600B Elm Ave", "Reno NV 89501"}, "1600B Elm Ave", "Acme"},
        {"QueensHyphen", {"123-45 Queens Blvd", "Forest Hills NY 11375"}, "123-45 Queens Blvd", ""},
        {"HalfNumber", {"Bo", "12 1/2 Oak St", "Salem MA 01970"}, "12 1/2 Oak St", "Bo"},
        {"PostOfficeBoxes", {"Cara", "P.O. Box 55", "Austin TX 73301"}, "P.O. Box 55", "Cara"},
        {"PoBoxInCapitals", {"PO BOX 9", "Austin TX 73301"}, "PO BOX 9", ""},
        {"RuralRoute", {"Dev", "RR 2 Box 15", "Albany NY 12207"}, "RR 2 Box 15", "Dev"},
        {"SuiteBelowStreet",
         {"Acme Corp", "400 Lake Drive", "Suite 5", "Austin TX 73301"},
         "400 Lake Drive",
         "Acme Corp"},
        {"SuiteAlone", {"Acme Corp", "Suite 200", "Austin TX 73301"}, "Suite 200", "Acme Corp"},
        {"BlanksAround", {"  Jane  ", "\t12 Main St  ", "Concord NH 03301"}, "12 Main St", "Jane"},
        {"NoDeliveryLine", {"Call us any time", "Concord NH 03301"}, "", ""},
        {"YearIsNoHouseNumber", {"2024", "Concord NH 03301"}, "", ""},
        {"PhoneIsNoStreet", {"603-555-1212", "Concord NH 03301"}, "", ""},
        {"SaintIsNoSuite", {"Ste Genevieve", "Concord NH 03301"}, "", ""},
        {"FloridaIsNoFloor", {"FL 33101", "Concord NH 03301"}, "", ""},
        {"AnotherStateLineStops", {"9 Elm St", "Salem MA 01970", "Concord NH 03301"}, "", ""},
        {"NameStopsAtAStateLine",
         {"Salem MA 01970", "12 Main St", "Concord NH 03301"},
         "12 Main St",
         ""},
        {"StreetFarAbove",
         {"Jane", "12 Main St", "Room for notes", "Concord NH 03301"},
         "12 Main St",
         "Jane"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The last field is the index of the state line, here always the block's last line.
        BlockRecordView record{"a.txt", 1, 1, c.lines, c.lines.size() - 1};
        const StateLineFields fields = ParseRecordFields(record, {});
        EXPECT_EQ(fields.street, c.street);
        EXPECT_EQ(fields.name, c.personOrFirm);
    }
}

// In a tab-separated row, the city, state and ZIP are cells. The street is the cell before the
// city, with a suite cell passed over as in the third row, and the name is the cell before the
// street. Empty cells from doubled tabs are skipped. Without a street cell both stay empty, so
// "Ann Quenby" directly before the city is not taken as a name.
TEST(ContactLinesTest, InATablesRowTheyAreCellsBeforeTheCity) {
    struct Case {
        std::string_view row;
        const char* street;
        const char* personOrFirm;
    };
    const Case cases[] = {
        {"Ann Quenby\t12 Main Street\tConcord\tNH\t03301", "12 Main Street", "Ann Quenby"},
        {"Ann Quenby\t\t12 Main Street\t\tConcord\t\tNH\t03301", "12 Main Street", "Ann Quenby"},
        {"Acme\t400 Lake Drive\tSuite 5\tAustin\tTX\t73301", "400 Lake Drive", "Acme"},
        {"Ann Quenby\tConcord\tNH\t03301", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        // The record holds a header row and the data row; index 1 makes the data row the state
        // line.
        BlockRecordView record{"a.csv", 1, 1, {"Name\tStreet", c.row}, 1};
        const StateLineFields fields = ParseRecordFields(record, {});
        EXPECT_EQ(fields.street, c.street);
        EXPECT_EQ(fields.name, c.personOrFirm);
    }
}

// Each pair is a code and a ZIP inside it. Every pair must match, including prefixes outside a
// state's main run and prefixes two codes share, such as 06390 for NY and CT, and 83414 for WY and
// ID.
TEST(ZipPrefixesTest, AKnownZipOfEveryCodeMatchesIt) {
    const std::vector<std::pair<std::string, std::string>> known = {
        {"AL", "35203"},
        {"AK", "99501"},
        {"AS", "96799"},
        {"AZ", "85001"},
        {"AR", "72201"},
        {"CA", "94103"},
        {"CO", "80202"},
        {"CT", "06103"},
        {"DE", "19801"},
        {"DC", "20001"},
        {"FM", "96941"},
        {"FL", "33101"},
        {"GA", "30303"},
        {"GU", "96910"},
        {"HI", "96813"},
        {"ID", "83702"},
        {"IL", "62701"},
        {"IN", "46204"},
        {"IA", "50309"},
        {"KS", "66603"},
        {"KY", "40202"},
        {"LA", "70112"},
        {"ME", "04101"},
        {"MH", "96960"},
        {"MD", "21202"},
        {"MA", "02108"},
        {"MI", "48226"},
        {"MN", "55401"},
        {"MS", "39201"},
        {"MO", "63101"},
        {"MT", "59601"},
        {"NE", "68102"},
        {"NV", "89101"},
        {"NH", "03301"},
        {"NJ", "07102"},
        {"NM", "87501"},
        {"NY", "10036"},
        {"NC", "27601"},
        {"ND", "58501"},
        {"MP", "96950"},
        {"OH", "43215"},
        {"OK", "73102"},
        {"OR", "97204"},
        {"PA", "19103"},
        {"PR", "00901"},
        {"RI", "02903"},
        {"SC", "29201"},
        {"SD", "57501"},
        {"TN", "37203"},
        {"TX", "75201"},
        {"UT", "84111"},
        {"VT", "05602"},
        {"VI", "00802"},
        {"VA", "23219"},
        {"WA", "98101"},
        {"WV", "25301"},
        {"WI", "53703"},
        {"WY", "82001"},
        {"AA", "34001"},
        {"AE", "09012"},
        {"AP", "96601"},
        // Prefixes outside a state's main run, and the shared ones.
        {"NY", "00501"},
        {"NY", "06390"},
        {"CT", "06390"},
        {"MA", "05501"},
        {"VA", "20101"},
        {"DC", "20500"},
        {"MD", "20588"},
        {"VA", "20598"},
        {"DC", "56901"},
        {"GA", "39901"},
        {"TX", "73301"},
        {"TX", "73960"},
        {"OK", "73949"},
        {"TX", "88510"},
        {"WY", "83414"},
        {"ID", "83414"},
        {"HI", "96799"},
        {"PR", "00601"},
    };
    // The 18 pairs below the inner comment are the extras; the rest must count 61. Adding a pair
    // to either section means changing one of these numbers.
    EXPECT_EQ(known.size() - 18, 61u) << "one ZIP for each of the 58 codes and the 3 military ones";
    for (const auto& [code, zip] : known) {
        SCOPED_TRACE(code + " " + zip);
        EXPECT_TRUE(ZipPrefixMatchesCode(code, zip));
    }
}

// A ZIP of another code never matches, even between the military codes (34001 is AA's, not AE's).
// Malformed input, such as a two-digit ZIP, a letter among the digits, an unknown code or a
// one-letter code, gives false rather than an error.
TEST(ZipPrefixesTest, ZipsOfOtherStatesAndMalformedInputDoNotMatch) {
    const std::vector<std::pair<std::string, std::string>> mismatches = {
        {"NH", "90210"}, {"PR", "12201"}, {"OK", "15092"}, {"MA", "10001"}, {"NY", "00601"},
        {"CA", "10036"}, {"FL", "34001"}, {"AE", "34001"}, {"AP", "09012"}, {"HI", "96910"},
        {"GU", "96813"}, {"VT", "05501"}, {"TX", "73102"}, {"ID", "82001"}, {"NH", "03"},
        {"NH", "x3301"}, {"XX", "03301"}, {"N", "03301"},
    };
    for (const auto& [code, zip] : mismatches) {
        SCOPED_TRACE(code + " " + zip);
        EXPECT_FALSE(ZipPrefixMatchesCode(code, zip));
    }
}

// With {2, 0}, each block is the state line and the two lines above it. Without the military
// table, only the NH line starts a block and the APO line is just context. Given
// kStateAndMilitaryCodeTable, ScanRows also makes a block of the APO line.
TEST(MilitaryCodesTest, CountOnlyWhenAskedFor) {
    const std::string text =
        "Sgt A. Smith\r\nUnit 2050 Box 4190\r\nAPO AP 96278-2050\r\nConcord NH 03301";
    EXPECT_EQ(test::ExtractAround(text, {2, 0}),
              (test::BlockList{"Unit 2050 Box 4190\r\nAPO AP 96278-2050\r\nConcord NH 03301\r\n"}));
    // AppendRow stores each row as a std::string of its own, so the rows can be compared after
    // ScanRows returns.
    class Rows final : public RowSink {
    public:
        void AppendRow(std::string_view row) override { rows.emplace_back(row); }
        std::vector<std::string> rows;
    } sink;
    ScanRows(text, {2, 0}, sink, StateLineRule{&kStateAndMilitaryCodeTable});
    // Two blocks, each closed by an empty row. "Unit 2050 Box 4190" and the APO line appear in
    // both, since the blocks overlap.
    EXPECT_EQ(sink.rows, (std::vector<std::string>{"Sgt A. Smith", "Unit 2050 Box 4190",
                                                   "APO AP 96278-2050", "", "Unit 2050 Box 4190",
                                                   "APO AP 96278-2050", "Concord NH 03301", ""}));
}

}  // namespace
}  // namespace tallistro
