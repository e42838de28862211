// Page text as a browser shows it: one small page per layout users feed the program.

#include <gtest/gtest.h>

#include <string>

#include "FileBytes.h"
#include "HtmlEncoding.h"
#include "HtmlText.h"

namespace tallistro {
namespace {

struct PageCase {
    const char* name;
    std::string html;
    std::string text;
};
void PrintTo(const PageCase& c, std::ostream* os) { *os << c.name; }


class HtmlToTextTest : public ::testing::TestWithParam<PageCase> {};

TEST_P(HtmlToTextTest, RendersTheBodyText) {
    EXPECT_EQ(HtmlToText(GetParam().html), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, HtmlToTextTest,
    ::testing::Values(
        PageCase{"ParagraphWithBreaks",
                 "<p>Ann Lee<br>5 Oak Rd<br>\n  Dover DE 19901</p><p>Bo Ray<br>Erie PA 16501</p>",
                 "Ann Lee\r\n5 Oak Rd\r\nDover DE 19901\r\n\r\nBo Ray\r\nErie PA 16501"},
        PageCase{"Table",
                 "<table>\n<tr><th>Name</th><th>City</th></tr>\n"
                 "<tr><td>Ann</td>\n<td> Dover DE 19901 </td></tr>\n</table>",
                 "Name\tCity\r\nAnn\tDover DE 19901"},
        PageCase{"List", "<ul><li>One Reno NV 89501</li><li>Two</li></ul>after",
                 "One Reno NV 89501\r\nTwo\r\nafter"},
        PageCase{"NestedDivs", "<div><div>Ann</div><div><div>Dover DE 19901</div></div></div>tail",
                 "Ann\r\nDover DE 19901\r\ntail"},
        PageCase{"WhiteSpaceCollapses", "  Concord \n\t NH   03301  <b> bold </b> end ",
                 "Concord NH 03301 bold end"},
        PageCase{"InlineElementsJoin", "Con<i>cord</i> <span>NH</span> 03301", "Concord NH 03301"},
        PageCase{"Preformatted", "<pre>  Ann\n  Dover  DE 19901\n</pre>after",
                 "  Ann\r\n  Dover  DE 19901\r\nafter"},
        PageCase{"WhiteSpacePreStyle", "<div style=\"white-space: pre\">a  b\nc</div>", "a  b\r\nc"},
        PageCase{"HiddenContentDropped",
                 "Shown<script>x = ' NH ';</script><style>p{}</style><template>Tpl NH x</template>"
                 "<noscript>No NH js</noscript><div hidden>Hid NH x</div>"
                 "<p style=\"color:red; display : none\">None NH x</p>",
                 "Shown"},
        PageCase{"NoBreakSpaceKept", "Concord&nbsp;NH&nbsp;03301", "Concord\xC2\xA0NH\xC2\xA0" "03301"},
        PageCase{"EntitiesDecoded", "Smith &amp; Sons &lt;Dover DE&gt;", "Smith & Sons <Dover DE>"},
        PageCase{"HeadIgnored", "<html><head><title>Title NH x</title></head><body>Body</body></html>",
                 "Body"},
        PageCase{"LeadingBreakKept", "<br>Ann", "\r\nAnn"},
        PageCase{"DoubleBreak", "a<br><br>b", "a\r\n\r\nb"},
        PageCase{"BreakAtBlockEndAddsNoLine", "<div>a<br></div><div>b</div>", "a\r\nb"},
        PageCase{"BlockAfterBreak", "<div>a</div><br>b", "a\r\n\r\nb"},
        PageCase{"HeadingsAndParagraphs", "<h1>Title</h1><p>Para</p><h2>Sub</h2>",
                 "Title\r\n\r\nPara\r\n\r\nSub"},
        PageCase{"Empty", "", ""},
        PageCase{"NulCharactersDropped", std::string("Ann\0\0 Dover\0 DE \xC3\xBF\xC3\xBF", 20),
                 "Ann Dover DE \xC3\xBF\xC3\xBF"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(HtmlToTextTest, DeepNestingDoesNotExhaustTheStack) {
    std::string html;
    for (int i = 0; i < 100000; ++i) {
        html += "<span>";
    }
    html += "Deep Reno NV 89501";
    EXPECT_EQ(HtmlToText(html), "Deep Reno NV 89501");
}

TEST(HtmlToTextTest, FramesetPageHasNoBody) {
    EXPECT_THROW(HtmlToText("<html><frameset><frame src=a.html></frameset></html>"), LoadError);
}

TEST(HtmlEncodingTest, DecidesTheEncodingBeforeParsing) {
    EXPECT_EQ(DecodeHtmlBytes("\xEF\xBB\xBF<p>\xC3\xA9</p>"), "<p>\xC3\xA9</p>");
    EXPECT_EQ(DecodeHtmlBytes(std::string("\xFF\xFE<\0p\0>\0\xE9\0", 10)), "<p>\xC3\xA9");
    EXPECT_EQ(DecodeHtmlBytes("<meta charset=\"windows-1252\"><p>\xC3\xA9</p>"),
              "<meta charset=\"windows-1252\"><p>\xC3\x83\xC2\xA9</p>")
        << "a declared charset wins over valid-looking UTF-8";
    EXPECT_EQ(DecodeHtmlBytes("<META http-equiv=\"Content-Type\" content=\"text/html; charset=ISO-8859-1\">\xE9"),
              "<META http-equiv=\"Content-Type\" content=\"text/html; charset=ISO-8859-1\">\xC3\xA9");
    EXPECT_EQ(DecodeHtmlBytes("<meta charset=utf-8>\xFF"), "<meta charset=utf-8>\xEF\xBF\xBD")
        << "the parser only ever sees valid UTF-8";
    EXPECT_EQ(DecodeHtmlBytes("<p>\xE9</p>"), "<p>\xC3\xA9</p>") << "undeclared, invalid UTF-8";
    EXPECT_EQ(DecodeHtmlBytes(std::string(1100, ' ') + "<meta charset=windows-1252>\xC3\xA9"),
              std::string(1100, ' ') + "<meta charset=windows-1252>\xC3\xA9")
        << "only the first 1024 bytes are searched";
}

}  // namespace
}  // namespace tallistro
