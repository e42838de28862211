// Bytes to text: byte-order marks, UTF-8 versus Windows-1252, and the line-end rule.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "TextDecoder.h"

namespace tallistro {
namespace {

// Checks DecodeText, which turns raw file bytes into UTF-8 text. A byte-order mark selects UTF-8
// or UTF-16. Unmarked bytes stay UTF-8 when valid, get replacement characters when only a few
// bytes are stray, are read as Windows-1252 when stray bytes dominate, and are read as UTF-16 when
// their NUL pattern fits. After decoding, each lone LF becomes CRLF, while CR and CRLF stay as
// they are. Table cases share one parameterized test; the remaining tests cover SanitizeUtf8's
// replacement rule, long inputs, and agreement between ClassifyText and ClassifyTextScalar on
// random texts.
struct DecodeCase {
    const char* name;
    std::string bytes;
    std::string text;
};
// gtest prints a failing parameter through this overload. Printing only the name keeps NULs and
// invalid bytes out of the log.
void PrintTo(const DecodeCase& c, std::ostream* os) {
    *os << c.name;
}

class DecodeTextTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTextTest, Decodes) {
    EXPECT_EQ(DecodeText(GetParam().bytes), GetParam().text);
}

// Each DecodeCase becomes one test, named by the lambda after its name field, so names must stay
// unique and use only the characters gtest accepts. The UTF-16 cases build std::string with an
// explicit length because their literals hold NUL bytes, which the const char* constructor would
// stop at. In InvalidUtf8ReadAsWindows1252, byte 0xE9 followed by a space cannot start a valid
// UTF-8 sequence, so the whole text is re-read as Windows-1252 and each byte above 0x7F is
// re-encoded.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeTextTest,
    ::testing::Values(
        DecodeCase{"Empty", "", ""}, DecodeCase{"AsciiCrLfUntouched", "a NH b\r\nc", "a NH b\r\nc"},
        DecodeCase{"Utf8MarkRemoved",
                   "\xEF\xBB\xBF"
                   "Concord NH 03301",
                   "Concord NH 03301"},
        DecodeCase{"Utf16LeMark",
                   std::string("\xFF\xFE"
                               "A\0 \0N\0H\0 \0\xE9\0",
                               14),
                   "A NH \xC3\xA9"},
        DecodeCase{"Utf16BeMark", std::string("\xFE\xFF\0A\0 \0N\0H\0 \0\r\0\n\0B", 18),
                   "A NH \r\nB"},
        DecodeCase{"Utf16SurrogatePair", std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6),
                   "\xF0\x9F\x98\x80"},
        DecodeCase{"Utf16UnpairedSurrogate",
                   std::string("\xFF\xFE\x3D\xD8"
                               "A\0",
                               6),
                   "\xEF\xBF\xBD"
                   "A"},
        DecodeCase{"Utf16OddTrailingByte",
                   std::string("\xFF\xFE"
                               "A\0B",
                               5),
                   "A\xEF\xBF\xBD"},
        DecodeCase{"Utf16LfBecomesCrLf",
                   std::string("\xFF\xFE"
                               "a\0\n\0b\0",
                               8),
                   "a\r\nb"},
        DecodeCase{"ValidUtf8Kept", "Caf\xC3\xA9 \xE2\x82\xAC", "Caf\xC3\xA9 \xE2\x82\xAC"},
        DecodeCase{"InvalidUtf8ReadAsWindows1252", "Caf\xE9 \x80", "Caf\xC3\xA9 \xE2\x82\xAC"},
        DecodeCase{"UndefinedWindows1252Bytes", "\x81\x8D\x8F\x90\x9D\xFF",
                   "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D\xC3\xBF"},
        DecodeCase{"OverlongUtf8IsNotUtf8", "\xC0\xAF", "\xC3\x80\xC2\xAF"},
        DecodeCase{"SurrogateInUtf8IsNotUtf8", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},
        DecodeCase{"LfBecomesCrLf", "a\nb\n", "a\r\nb\r\n"},
        DecodeCase{"CrLfStays", "a\r\nb", "a\r\nb"}, DecodeCase{"LoneCrStays", "a\rb", "a\rb"},
        DecodeCase{"MixedLineEnds", "a\n\r\nb\r\r\n\n", "a\r\n\r\nb\r\r\n\r\n"},
        DecodeCase{"LeadingLf", "\nx", "\r\nx"}),
    [](const auto& param) { return std::string(param.param.name); });

// UTF-16 as Latin text: each character's low byte, then (little-endian) its high byte.
std::string Utf16(std::u16string_view text, bool bigEndian) {
    std::string out;
    for (const char16_t unit : text) {
        const char low = static_cast<char>(unit & 0xFF);
        const char high = static_cast<char>(unit >> 8);
        // The character 'A' (0x0041) gives bytes 0x41 0x00 in little-endian order and 0x00 0x41 in
        // big-endian order.
        out += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return out;
}

// Repeating the valid multi-byte words 30 times makes one stray byte a small share of the text, so
// it is replaced by U+FFFD rather than switching the whole text to Windows-1252. The short text
// with three stray bytes does switch, and even its valid two-byte sequence is then re-read as two
// Windows-1252 characters.
TEST(DecodeWithoutMarkTest, TellsEncodingsWithoutAMark) {
    std::string letters;
    for (int i = 0; i < 30; ++i) {
        letters +=
            "Caf\xC3\xA9 M\xC3\xBCnchen Stra\xC3\x9F"
            "e ";
    }
    struct Case {
        const char* name;
        std::string bytes;
        std::string text;
    };
    const Case cases[] = {
        {"UTF-8 with one stray byte keeps its letters",
         letters + "\xFF"
                   "na\xC3\xAFve",
         letters + "\xEF\xBF\xBD"
                   "na\xC3\xAFve"},
        {"many stray bytes mean Windows-1252", "Caf\xC3\xA9 \xE9\xE8\xE0",
         "Caf\xC3\x83\xC2\xA9 \xC3\xA9\xC3\xA8\xC3\xA0"},
        {"stray bytes alone mean Windows-1252", "Caf\xE9", "Caf\xC3\xA9"},
        {"UTF-16 LE without a mark", Utf16(u"Concord NH 03301\nJos\u00E9 \u20AC", false),
         "Concord NH 03301\r\nJos\xC3\xA9 \xE2\x82\xAC"},
        {"UTF-16 BE without a mark", Utf16(u"Albany NY 12207", true), "Albany NY 12207"},
        {"one NUL is no UTF-16", std::string("A\0", 2), std::string("A\0", 2)},
        {"NULs in both halves are no UTF-16", std::string("A\0\0BC\0\0D", 8),
         std::string("A\0\0BC\0\0D", 8)},
    };
    // SCOPED_TRACE labels any failure inside the loop with the case name, since the cases share
    // one test.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DecodeText(c.bytes), c.text);
    }
}

// A truncated sequence at the end, or one followed by ASCII, costs one U+FFFD. Bytes F4 90 80 80
// give four, because 0x90 cannot follow F4 (that would exceed U+10FFFF), so each byte becomes its
// own invalid prefix. The final check only requires that a jumbled mix comes out as valid UTF-8.
TEST(SanitizeUtf8Test, ReplacesEachMaximalInvalidPrefixOnce) {
    EXPECT_EQ(SanitizeUtf8("a\xFF"
                           "b"),
              "a\xEF\xBF\xBD"
              "b");
    EXPECT_EQ(SanitizeUtf8("\xE2\x82"), "\xEF\xBF\xBD") << "a cut sequence is one replacement";
    EXPECT_EQ(SanitizeUtf8("\xE2\x82"
                           "A"),
              "\xEF\xBF\xBD"
              "A");
    EXPECT_EQ(SanitizeUtf8("\xF4\x90\x80\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD")
        << "beyond U+10FFFF";
    EXPECT_TRUE(
        IsValidUtf8(SanitizeUtf8(std::string("\xC3\x28\xA0\xA1\xE2\x28\xA1\xF0\x28\x8C\xBC", 11))));
}

// Five thousand lines that already end in CRLF and hold only valid UTF-8 must come back byte for
// byte, so no run is split or rewritten.
TEST(DecodeTextTest, LongAsciiAndMultiByteRunsStayIntact) {
    std::string text;
    for (int i = 0; i < 5000; ++i) {
        text += "line " + std::to_string(i) + " \xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\r\n";
    }
    EXPECT_EQ(DecodeText(text), text);
}

// The vectorised classification must agree with the byte-by-byte one at every length and
// alignment, lone LFs straddling block edges included.
TEST(ClassifyTextTest, MatchesTheReference) {
    // The fixed seed makes every round reproducible, and the round number is logged on failure.
    std::mt19937 random(99);
    // CR appears twice in the alphabet so that CRLF pairs, lone CRs and lone LFs all turn up
    // often; 0xC3 adds a non-ASCII byte.
    const char alphabet[] = {'a', '\r', '\n', '\r', 'b', static_cast<char>(0xC3)};
    for (int round = 0; round < 5000; ++round) {
        std::string text(random() % 100, 'a');
        for (char& c : text) {
            c = alphabet[random() % sizeof alphabet];
            // Three of every four 0xC3 picks become 'x', which keeps non-ASCII bytes rare so that
            // most texts stay on the pure-ASCII paths.
            if (c == static_cast<char>(0xC3) && random() % 4 != 0) {
                c = 'x';
            }
        }
        // Dropping 0 to 3 leading bytes shifts where the view starts, varying alignment
        // independently of length (0 to 99).
        const std::string_view view =
            std::string_view(text).substr(std::min<std::size_t>(text.size(), random() % 4));
        // ASSERT stops the test at the first mismatch, so one bad round is reported instead of
        // thousands.
        ASSERT_EQ(ClassifyText(view), ClassifyTextScalar(view)) << round;
    }
}

}  // namespace
}  // namespace tallistro
