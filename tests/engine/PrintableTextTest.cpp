// Message text: control characters and bytes that are not UTF-8 never reach a terminal raw.

#include <gtest/gtest.h>

#include "PrintableText.h"

namespace tallistro {
namespace {

// Valid UTF-8 text passes through unchanged. Line breaks, ESC, other controls and any byte that is
// not part of valid UTF-8 come back as visible escapes. Backslash is doubled, so a literal "\n" in
// the input cannot be mistaken for an escaped newline.
TEST(PrintableTextTest, EscapesWhatCouldDriveTheTerminal) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string shown;
    };
    const Case cases[] = {
        {"plain", "/home/ann/list.txt: No such file", "/home/ann/list.txt: No such file"},
        {"letters beyond ASCII", "M\xc3\xbcnchen \xe2\x82\xac \xf0\x9f\x98\x80",
         "M\xc3\xbcnchen \xe2\x82\xac \xf0\x9f\x98\x80"},
        {"line breaks", "a\nb\rc\td", "a\\nb\\rc\\td"},
        {"escape", "\x1b[31mred", "\\e[31mred"},
        {"other controls", std::string("a\0b\x07\x7f", 5), "a\\x00b\\x07\\x7F"},
        {"backslash", "a\\nb", "a\\\\nb"},
        {"stray bytes",
         "a\xff\xfe"
         "b\xc3",
         "a\\xFF\\xFEb\\xC3"},
        {"overlong and surrogate", "\xc0\xaf \xed\xa0\x80", "\\xC0\\xAF \\xED\\xA0\\x80"},
        {"C1 control",
         "a\xc2\x9b"
         "31m",
         "a\\u009B31m"},
        {"no-break space kept",
         "a\xc2\xa0"
         "b",
         "a\xc2\xa0"
         "b"},
    };
    for (const Case& c : cases) {
        // Names the failing case in the gtest output, since every case shares one EXPECT.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PrintableText(c.bytes), c.shown);
    }
}

}  // namespace
}  // namespace tallistro
