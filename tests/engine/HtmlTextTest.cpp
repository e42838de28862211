// Page text as a browser shows it: one small page per layout users feed the program.

#include <gtest/gtest.h>
#include <mycore/mystring.h>
#include <mycore/utils/mchar_async.h>

#include <memory>
#include <string>

#include "FileBytes.h"
#include "HtmlEncoding.h"
#include "HtmlText.h"
#include "PageCases.h"

namespace tallistro {
namespace {

using test::PageCase;

class HtmlToTextTest : public ::testing::TestWithParam<PageCase> {};

TEST_P(HtmlToTextTest, RendersTheBodyText) {
    EXPECT_EQ(HtmlToText(GetParam().html), GetParam().text);
}

// The layouts users feed the program, held to a browser's text, are in
// PageTextBrowserTest.cpp; these rows are about our own input handling.
INSTANTIATE_TEST_SUITE_P(
    Layouts, HtmlToTextTest,
    ::testing::Values(PageCase{"NoBreakSpaceKept", "Concord&nbsp;NH&nbsp;03301",
                               "Concord\xC2\xA0NH\xC2\xA0"
                               "03301"},
                      PageCase{"Empty", "", ""},
                      PageCase{"NulCharactersDropped",
                               std::string("Ann\0\0 Dover\0 DE \xC3\xBF\xC3\xBF", 20),
                               "Ann Dover DE \xC3\xBF\xC3\xBF"}),
    test::PageCaseName);

TEST(HtmlToTextTest, DeepNestingDoesNotExhaustTheStack) {
    std::string html;
    for (int i = 0; i < 100000; ++i) {
        html += "<span>";
    }
    html += "Deep Reno NV 89501";
    EXPECT_EQ(HtmlToText(html), "Deep Reno NV 89501");
}

// Past 512 open elements the parser stops nesting and puts new elements side by side, as a
// browser does. The texts below are what Chromium 156 showed for the 1,000-deep pages
// (taken as the rows of PageTextBrowserTest.cpp were); at 100,000 levels the pages parse
// in a fraction of a second (the page benchmark times them) and give the same text.
std::string Lines(const std::string& prefix, int count, const std::string& last) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += prefix + std::to_string(i) + "\r\n";
    }
    return text + last;
}

TEST(HtmlToTextTest, DeeplyNestedBlocksKeepTheirLines) {
    for (const int depth : {1000, 100000}) {
        SCOPED_TRACE(depth);
        std::string html;
        for (int i = 0; i < depth; ++i) {
            html += "<div>L" + std::to_string(i);
        }
        for (int i = 0; i < depth; ++i) {
            html += "</div>";
        }
        html += "after";
        EXPECT_EQ(HtmlToText(html), Lines("L", depth, "after"));
    }
}

TEST(HtmlToTextTest, DeeplyNestedInlinesKeepTheirText) {
    std::string fonts;
    std::string expected;
    for (int i = 0; i < 1000; ++i) {
        fonts += "<font size=" + std::to_string(i % 7) + ">w" + std::to_string(i) + " ";
        expected += "w" + std::to_string(i) + " ";
    }
    EXPECT_EQ(HtmlToText(fonts + "end"), expected + "end");
    std::string bold;
    for (int i = 0; i < 1000; ++i) {
        bold += "<b>";
    }
    EXPECT_EQ(HtmlToText(bold + "x"), "x");
    std::string svg = "<svg>";
    for (int i = 0; i < 1000; ++i) {
        svg += "<g>";
    }
    svg += "<text>t</text>";
    for (int i = 0; i < 1000; ++i) {
        svg += "</g>";
    }
    EXPECT_EQ(HtmlToText(svg + "</svg>after"), "t\r\nafter");
}

// A browser reorders text past its depth cap in ways that follow from its own tree
// (it shows "tail" before "Deep" here); we keep document order.
TEST(HtmlToTextTest, DeepNestingKeepsDocumentOrder) {
    std::string html;
    for (int i = 0; i < 100000; ++i) {
        html += "<div>";
    }
    html += "Deep Reno NV 89501";
    for (int i = 0; i < 10; ++i) {
        html += "</div>";
    }
    EXPECT_EQ(HtmlToText(html + "tail"), "Deep Reno NV 89501\r\ntail");
}

// The parser drops leading whitespace (and the newline after <pre>) from a text token and then
// may append the next text to it; engine/page/ParserStringCrop.cpp keeps that append inside
// the token's memory. Under AddressSanitizer the first page wrote over the second text.
TEST(HtmlToTextTest, TextAfterDroppedLeadingCharactersIsKept) {
    EXPECT_EQ(HtmlToText("<html>" + std::string(40, ' ') + "Acme Corp<head> Concord NH 03301"),
              "Acme Corp Concord NH 03301");
    EXPECT_EQ(HtmlToText("<head></head>\n\n  Acme Corp<head> Concord NH 03301"),
              "Acme Corp Concord NH 03301");
    EXPECT_EQ(HtmlToText("<pre>\nAcme Corp<head>\nConcord NH 03301</pre>"),
              "Acme Corp\r\nConcord NH 03301");
}

// The parser library reaches our version of the crop through its own string function: the
// string keeps a capacity that its memory really has.
TEST(HtmlToTextTest, ParserStringsKeepTheirCapacityWhenCropped) {
    const std::unique_ptr<mchar_async_t, void (*)(mchar_async_t*)> pool(
        mchar_async_create(), [](mchar_async_t* created) { mchar_async_destroy(created, 1); });
    ASSERT_EQ(mchar_async_init(pool.get(), 4, 4096), MyCORE_STATUS_OK);
    mystatus_t status = MyCORE_STATUS_OK;
    const size_t node = mchar_async_node_add(pool.get(), &status);
    ASSERT_EQ(status, MyCORE_STATUS_OK);

    mycore_string_t text{};
    mycore_string_init(pool.get(), node, &text, 32);
    const std::string spacedName = " \n\t  Acme Corp";
    mycore_string_append(&text, spacedName.data(), spacedName.size());
    EXPECT_EQ(mycore_string_crop_whitespace_from_begin(&text), 5U);

    EXPECT_EQ(std::string(text.data, text.length), "Acme Corp");
    EXPECT_GE(mchar_async_get_size_by_data(text.data), text.size);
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
    EXPECT_EQ(
        DecodeHtmlBytes(
            "<META http-equiv=\"Content-Type\" content=\"text/html; charset=ISO-8859-1\">\xE9"),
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
