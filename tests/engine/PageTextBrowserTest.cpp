// Page text held to a browser's: each row is a small page and the exact text a browser
// shows for it.
//
// How the texts were taken: Chromium 156 (Debian 12's chromium package), headless, each
// page loaded as the srcdoc of an iframe in a harness page that then read the frame's
// document.body.innerText and printed it with --dump-dom. The pages hold no scripts, the
// frame loads nothing from the network and no style sheet is involved, so the text is
// that of the page as loaded. Scripting was on in the frame, as for our rule that a
// <noscript> stays hidden; taken again with scripting off (a sandboxed frame), every row
// gave the same text except HiddenContentDropped, Noscript and Canvas, where the browser
// then shows the <noscript> content and the canvas fallback. The browser's LF line ends
// are written as CR LF here, as the extractor gives them. Rows taken otherwise say so.

#include <gtest/gtest.h>

#include <string>

#include "HtmlText.h"
#include "PageCases.h"

namespace tallistro {
namespace {

using test::PageCase;

// Holds no state of its own: each INSTANTIATE_TEST_SUITE_P below gives it a list of PageCase rows,
// and GetParam() hands the test the row it is running, with html as the page and text as what the
// browser showed for it.
class BrowserTextTest : public ::testing::TestWithParam<PageCase> {};

// Runs once for every row of every instantiation that names BrowserTextTest. Each run is named by
// the instantiation's prefix (LineBreaks, WhiteSpace and so on) and the name test::PageCaseName
// gives the row, so gtest needs row names that are unique within an instantiation and made only of
// letters, digits and underscores.
TEST_P(BrowserTextTest, GivesTheBrowsersText) {
    // The comparison is exact, byte for byte: CR LF line ends, tabs between table cells, and
    // leading or trailing spaces all count, and nothing is trimmed. Take ParagraphWithBreaks: each
    // <br> gives one CR LF, the newline and indent after the second <br> collapse away, and the
    // gap between the two paragraphs gives two CR LF, a blank line. One break more or fewer
    // anywhere fails the row. EXPECT_EQ lets the remaining rows run after a failure and prints
    // both strings.
    EXPECT_EQ(HtmlToText(GetParam().html), GetParam().text);
}

// A <br> is a line break of its own, never merged with a block's required breaks.
INSTANTIATE_TEST_SUITE_P(
    LineBreaks, BrowserTextTest,
    ::testing::Values(
        PageCase{"ParagraphWithBreaks",
                 "<p>Ann Lee<br>5 Oak Rd<br>\n  Dover DE 19901</p><p>Bo Ray<br>Erie PA 16501</p>",
                 "Ann Lee\r\n5 Oak Rd\r\nDover DE 19901\r\n\r\nBo Ray\r\nErie PA 16501"},
        PageCase{
            "Table",
            "<table>\n<tr><th>Name</th><th>City</th></tr>\n<tr><td>Ann</td>\n<td> Dover DE 19901 "
            "</td></tr>\n</table>",
            "Name\tCity\r\nAnn\tDover DE 19901"},
        PageCase{"List", "<ul><li>One Reno NV 89501</li><li>Two</li></ul>after",
                 "One Reno NV 89501\r\nTwo\r\nafter"},
        PageCase{"NestedDivs", "<div><div>Ann</div><div><div>Dover DE 19901</div></div></div>tail",
                 "Ann\r\nDover DE 19901\r\ntail"},
        PageCase{"Preformatted", "<pre>  Ann\n  Dover  DE 19901\n</pre>after",
                 "  Ann\r\n  Dover  DE 19901\r\n\r\nafter"},
        PageCase{"BreakInsideHeading",
                 "<h3><strong>Planning</strong><br></h3>121 N LaSalle St<br>Chicago, IL 60602",
                 "Planning\r\n\r\n121 N LaSalle St\r\nChicago, IL 60602"},
        PageCase{"BreakAtBlockEnd", "<div>a<br></div><div>b</div>", "a\r\n\r\nb"},
        PageCase{
            "ParagraphEndsLastCell",
            "<table><tr><td>Ann</td><td><p>Dover DE 19901</p></td></tr><tr><td>Bo</td><td>Erie PA"
            "</td></tr></table>after",
            "Ann\t\r\n\r\nDover DE 19901\r\n\r\n\r\nBo\tErie PA\r\nafter"},
        PageCase{"ParagraphInFirstCell", "<table><tr><td><p>a</p></td><td>b</td></tr></table>",
                 "a\r\n\r\n\tb"},
        PageCase{
            "TableRows",
            "<table>\n<tr><th>Name</th><th>City</th></tr>\n<tr><td>Ann</td>\n<td> Dover DE 19901 "
            "</td></tr>\n</table>",
            "Name\tCity\r\nAnn\tDover DE 19901"},
        PageCase{
            "TableWithCaption",
            "x<table><caption>Cap</caption><tr><td>a</td><td></td></tr><tr><td></td><td>b</td></t"
            "r></table>y",
            "x\r\nCap\r\na\t\r\n\tb\r\ny"},
        PageCase{"BlockAfterBreak", "<div>a</div><br>b", "a\r\n\r\nb"},
        PageCase{"LeadingBreak", "<br>Ann", "\r\nAnn"},
        PageCase{"TrailingBreak", "Ann<br>", "Ann\r\n"},
        PageCase{"TrailingBreakInP", "<p>Ann<br></p>", "Ann\r\n"},
        PageCase{"DoubleBreak", "a<br><br>b", "a\r\n\r\nb"},
        PageCase{"BreakThenBlock", "a<br><div>b</div>", "a\r\n\r\nb"},
        PageCase{"ParagraphBreakEnd", "<p>a<br></p><p>b</p>", "a\r\n\r\n\r\nb"},
        PageCase{"HeadingsAndParagraphs", "<h1>Title</h1><p>Para</p><h2>Sub</h2>",
                 "Title\r\n\r\nPara\r\n\r\nSub"},
        PageCase{"SpaceAroundBreak", "a <br> b", "a\r\nb"},
        PageCase{
            "NestedTables2",
            "<table><tr><td>a</td><td><table><tr><td>b</td><td>c</td></tr><tr><td>d</td></tr></ta"
            "ble></td><td>e</td></tr></table>",
            "a\t\r\nb\tc\r\nd\r\n\te"},
        PageCase{
            "TheadTfoot",
            "<table><thead><tr><th>h</th></tr></thead><tbody><tr><td>b</td></tr></tbody><tfoot><t"
            "r><td>f</td></tr></tfoot></table>z",
            "h\r\nb\r\nf\r\nz"},
        PageCase{"RowGroupsEmptyLast",
                 "<table><tbody><tr><td>a</td></tr></tbody><tbody></tbody></table>z", "a\r\nz"},
        PageCase{"HiddenLastCell",
                 "<table><tr><td>a</td><td style=\"display:none\">b</td></tr></table>", "a"},
        PageCase{"HiddenCellVisibility",
                 "<table><tr><td style=\"visibility:hidden\">a</td><td>b</td></tr></table>", "b"},
        PageCase{"NestedLists", "<ul><li>a<ul><li>b</li></ul></li><li>c</li></ul>", "a\r\nb\r\nc"},
        PageCase{"PreInTable", "<table><tr><td><pre>a\n b</pre></td><td>c</td></tr></table>",
                 "a\r\n b\r\n\tc"},
        PageCase{"EmptyP", "<p></p><p>a</p><p></p>", "a"}, PageCase{"BrOnly", "<br>", "\r\n"},
        PageCase{"BrBr", "<br><br>", "\r\n\r\n"},
        PageCase{"PBrP", "<p>a</p><br><p>b</p>", "a\r\n\r\n\r\n\r\n\r\nb"},
        PageCase{"DivBrInside", "<div><br></div><div>b</div>", "\r\n\r\nb"},
        PageCase{"LiBr", "<ul><li>a<br></li><li>b</li></ul>", "a\r\n\r\nb"},
        PageCase{"TableCellBr", "<table><tr><td>a<br></td><td>b</td></tr></table>", "a\r\n\tb"},
        PageCase{"ListItems", "<ul><li>One</li><li>Two</li></ul>after", "One\r\nTwo\r\nafter"},
        PageCase{"Hr", "a<hr>b", "a\r\nb"},
        PageCase{"Center", "a<center>b</center>c", "a\r\nb\r\nc"},
        PageCase{"Legend", "<fieldset><legend>L</legend>body</fieldset>", "L\r\nbody"},
        PageCase{"Address", "x<address>a</address>y", "x\r\na\r\ny"},
        PageCase{"Search", "x<search>a</search>y", "x\r\na\r\ny"},
        PageCase{"PreTrailingSpaces", "<pre>a   \n</pre>x", "a   \r\n\r\nx"},
        PageCase{"PreLeadingNewline", "<pre>\nfirst\n\nthird</pre>", "first\r\n\r\nthird"}),
    test::PageCaseName);

// Images, form controls and inline SVG keep the white space beside them.
INSTANTIATE_TEST_SUITE_P(
    ReplacedElements, BrowserTextTest,
    ::testing::Values(
        PageCase{"ImageBeforeText", "<p><img src=\"pin.png\" alt=\"pin\"> NY Office, 5 Main St</p>",
                 " NY Office, 5 Main St"},
        PageCase{"ImageAfterText", "<p>Chicago, IL <img src=\"map.png\"></p>", "Chicago, IL "},
        PageCase{"ImageBetween", "<p>a <img src=\"x.png\"> b</p>", "a  b"},
        PageCase{"ImageAlone", "<p> <img src=\"x.png\"> </p><p>next</p>", "next"},
        PageCase{"ImageNoSpace", "a<img src=\"x.png\">b", "ab"},
        PageCase{"InputBetween", "Zip: <input value=\"02101\"> Boston", "Zip:  Boston"},
        PageCase{"HiddenInput", "a <input type=\"hidden\" value=\"z\"> b", "a b"},
        PageCase{"ButtonText", "a <button> OK  go </button> b", "a OK go b"},
        PageCase{"TextareaBetween", "a <textarea>Reno NV</textarea> b", "a  b"},
        PageCase{"SvgBetween",
                 "a <svg width=\"10\" height=\"10\"><rect width=\"5\" height=\"5\"/></svg> b",
                 "a  b"},
        PageCase{"VideoBetween", "a <video src=\"v.mp4\">Fallback NY x</video> b", "a  b"},
        PageCase{"IframeBetween", "a <iframe src=\"about:blank\"></iframe> b", "a  b"},
        PageCase{"EmbedBetween", "a <embed src=\"x.swf\"> b", "a  b"},
        PageCase{"SpaceBeforeImgAtLineStart", "<div> <img src=x.png> a</div>", " a"},
        PageCase{"TwoImages", "a <img src=x.png> <img src=y.png> b", "a   b"},
        PageCase{"ImgBlock", "a <img src=x.png style=\"display:block\"> b", "a\r\nb"},
        PageCase{"TextareaBlock", "<textarea style=\"display:block\">t</textarea>x", "x"},
        PageCase{"ButtonBlocks", "<button><div>a</div><div>b</div></button>x", "a\r\nb\r\nx"},
        PageCase{
            "LabelsAndInputs",
            "<form><label>City</label> <input name=c> <label>State</label> <select><option>NY</op"
            "tion></select></form>",
            "City  State \r\nNY"},
        PageCase{"Label", "<label>Name <input></label> end", "Name  end"},
        PageCase{"Marquee", "x<marquee>a</marquee>y", "xay"},
        PageCase{"InlineBlockWithBlocks",
                 "a <span style=\"display:inline-block\"><div>x</div><div>y</div></span> b",
                 "a \r\nx\r\ny\r\n b"},
        PageCase{"BrInInlineBlock", "a <span style=\"display:inline-block\">x<br></span> b",
                 "a x\r\n b"}),
    test::PageCaseName);

// A select shows each option on a line of its own.
INSTANTIATE_TEST_SUITE_P(
    SelectOptions, BrowserTextTest,
    ::testing::Values(
        PageCase{
            "SelectOptions",
            "<p>Office: <select><option>Springfield, IL 62701</option><option>Boston, MA 02101</o"
            "ption></select></p>",
            "Office: \r\nSpringfield, IL 62701\r\nBoston, MA 02101"},
        PageCase{"SelectInLine", "a <select><option>x</option><option>y</option></select> b",
                 "a \r\nx\r\ny\r\n b"},
        PageCase{
            "SelectOptgroup",
            "<select><optgroup label=\"East\"><option>Boston</option><option>NY</option></optgrou"
            "p><optgroup label=\"West\"><option>Reno</option></optgroup><option>Other</option></s"
            "elect>after",
            "Boston\r\nNY\r\nReno\r\nOther\r\nafter"},
        PageCase{"SelectMultiple",
                 "<select multiple size=\"3\"><option>a</option><option>b</option></select>",
                 "a\r\nb"},
        PageCase{
            "OptionLabel",
            "<select><option label=\"Lab\">Text</option><option label=\"\">Empty</option></select"
            ">",
            "Text\r\nEmpty"},
        PageCase{
            "OptionWhiteSpace",
            "<select><option>  Boston,\n   MA  </option><option></option><option>x</option></sele"
            "ct>",
            "Boston, MA\r\nx"},
        PageCase{
            "OptionHidden",
            "<select><option hidden>h</option><option style=\"display:none\">d</option><option>v<"
            "/option></select>",
            "h\r\nd\r\nv"},
        PageCase{
            "SelectInTableCell",
            "<table><tr><td><select><option>a</option><option>b</option></select></td><td>c</td><"
            "/tr></table>",
            "a\r\nb\r\n\tc"},
        PageCase{"EmptySelect", "a <select></select> b", "a  b"},
        PageCase{"OptionOutsideSelect",
                 "<datalist><option>dl</option></datalist><option>lone</option>x", "lone\r\nx"},
        PageCase{"OptgroupOnlyLabels", "<select><optgroup label=\"G\"></optgroup></select>z", "z"},
        PageCase{
            "SelectUppercase",
            "<div style=\"text-transform:uppercase\"><select><option>ny</option></select></div>",
            "ny"},
        PageCase{"HiddenSelect",
                 "a <select style=\"visibility:hidden\"><option>x</option></select> b", "a  b"}),
    test::PageCaseName);

// Content a browser does not show.
INSTANTIATE_TEST_SUITE_P(
    NeverShown, BrowserTextTest,
    ::testing::Values(
        PageCase{
            "HiddenContentDropped",
            "Shown<script>x = ' NH ';</script><style>p{}</style><template>Tpl NH x</template><nos"
            "cript>No NH js</noscript><div hidden>Hid NH x</div><p style=\"color:red; display : n"
            "one\">None NH x</p>",
            "Shown"},
        PageCase{"HeadIgnored",
                 "<html><head><title>Title NH x</title></head><body>Body</body></html>", "Body"},
        PageCase{"SvgDesc",
                 "<a href=\"/map\"><svg><desc>Map of Chicago, IL area</desc></svg></a> Contact",
                 " Contact"},
        PageCase{
            "SvgTitleMetadata",
            "<svg>\n <title>T IL x</title>\n <metadata>M</metadata>\n <g>\n  <text x=\"1\" y=\"9"
            "\">Label  one</text>\n </g>\n</svg>after",
            "Label one\r\nafter"},
        PageCase{"SvgTextTspan",
                 "a<svg><text>Hello <tspan>world</tspan></text><text>two</text></svg>b",
                 "a\r\nHello world\r\ntwo\r\nb"},
        PageCase{"SvgForeignObject", "<svg><foreignObject><div>Inside</div></foreignObject></svg>",
                 "Inside"},
        PageCase{"SvgTextHidden",
                 "<svg><text style=\"display:none\">no</text><text>yes</text></svg>", "yes"},
        PageCase{"SvgAText", "<svg><a href=\"#\"><text>link</text></a></svg>", "link"},
        PageCase{"AudioNoControls", "a <audio src=\"a.mp3\">Fallback</audio> b", "a b"},
        PageCase{"AudioControls", "a <audio controls src=\"a.mp3\">Fallback</audio> b", "a  b"},
        PageCase{"Canvas", "a <canvas>Fallback NY x</canvas> b", "a  b"},
        PageCase{"Meter", "a <meter value=\"0.5\">50% NY x</meter> b", "a  b"},
        PageCase{"Progress", "a <progress value=\"5\" max=\"10\">5 NY x</progress> b", "a  b"},
        PageCase{"Ruby", "<ruby>Base<rp>(</rp><rt>anno</rt><rp>)</rp></ruby> x", "Baseanno x"},
        PageCase{"DetailsClosed",
                 "<details><summary>More</summary>Hidden NY text<p>para</p></details>after",
                 "More\r\nafter"},
        PageCase{"DetailsOpen", "<details open><summary>More</summary>Shown NY text</details>after",
                 "More\r\nShown NY text\r\nafter"},
        PageCase{"DetailsNoSummary", "<details>Hidden</details>after", "after"},
        PageCase{"Summary2", "<details><summary>S1</summary><summary>S2</summary>x</details>",
                 "S1"},
        PageCase{
            "NestedDetails",
            "<details open><summary>A</summary><details><summary>B</summary>hid</details>shown</d"
            "etails>",
            "A\r\nB\r\nshown"},
        PageCase{"Dialog", "<dialog>Closed NY x</dialog>after", "after"},
        PageCase{"DialogOpen", "<dialog open>Open NY x</dialog>after", "Open NY x\r\nafter"},
        PageCase{"Noscript", "a<noscript>No NY js</noscript>b", "ab"},
        PageCase{
            "ObjectWithLoadableData",
            "a <object data=\"data:image/svg+xml,%3Csvg xmlns='http://www.w3.org/2000/svg' width="
            "'4' height='4'/%3E\" type=\"image/svg+xml\">Fallback NY x</object> b",
            "a  b"},
        PageCase{"ObjectWithoutData", "a <object>Fallback NY x</object> b", "a Fallback NY x b"},
        PageCase{"OptionInDatalistWithInput",
                 "<input list=\"l\"><datalist id=\"l\"><option value=\"Reno NV\"></datalist>x",
                 "x"},
        PageCase{"HeadElementsInBody",
                 "a<link rel=\"x\"><meta name=\"x\"><style>p{}</style><title>t</title>b", "ab"},
        PageCase{"TemplateInBody", "a<template>t</template>b", "ab"},
        PageCase{"AreaMap", "a<map><area href=\"x\">inmap</map>b", "ainmapb"}),
    test::PageCaseName);

// Display, visibility, white-space and text-transform from the style attribute.
INSTANTIATE_TEST_SUITE_P(
    InlineStyles, BrowserTextTest,
    ::testing::Values(
        PageCase{"WhiteSpacePreStyle", "<div style=\"white-space: pre\">a  b\nc</div>",
                 "a  b\r\nc"},
        PageCase{
            "InlineDivs",
            "<div style=\"display:inline\">Springfield,</div> <div style=\"display:inline\">IL 62"
            "701</div>",
            "Springfield, IL 62701"},
        PageCase{"SpanBlock", "a<span style=\"display:block\">b</span>c", "a\r\nb\r\nc"},
        PageCase{"SpanBlockImportant", "a<span style=\"display: block !important\">b</span>c",
                 "a\r\nb\r\nc"},
        PageCase{"InlineBlock", "a <span style=\"display:inline-block\"> b  c </span> d",
                 "a b c d"},
        PageCase{"DisplayContents",
                 "<div style=\"display:contents\">a</div><div style=\"display:contents\">b</div>",
                 "ab"},
        PageCase{"DisplayFlex", "a<span style=\"display:flex\">b</span>c", "a\r\nb\r\nc"},
        PageCase{"DisplayInlineFlex", "a <span style=\"display:inline-flex\"> b </span> c",
                 "a b c"},
        PageCase{"DisplayGrid", "a<span style=\"display:grid\">b</span>c", "a\r\nb\r\nc"},
        PageCase{"DisplayListItem", "a<span style=\"display:list-item\">b</span>c", "a\r\nb\r\nc"},
        PageCase{
            "DisplayTableCells",
            "<div style=\"display:table\"><div style=\"display:table-row\"><div style=\"display:t"
            "able-cell\">a</div><div style=\"display:table-cell\">b</div></div><div style=\"displ"
            "ay:table-row\"><div style=\"display:table-cell\">c</div></div></div>z",
            "a\tb\r\nc\r\nz"},
        PageCase{"TdDisplayBlock",
                 "<table><tr><td style=\"display:block\">a</td><td>b</td></tr></table>", "a\r\nb"},
        PageCase{"DisplayNone", "a<span style=\"display:none\">b</span>c", "ac"},
        PageCase{"HiddenAttrOverridden", "a<div hidden style=\"display:block\">b</div>c",
                 "a\r\nb\r\nc"},
        PageCase{"PInline", "x<p style=\"display:inline\">a</p>y", "x\r\n\r\na\r\n\r\ny"},
        PageCase{
            "VisibilityHidden",
            "<div style=\"visibility:hidden\">Gone NY x<span style=\"visibility:visible\">Shown</"
            "span> tail</div>after",
            "Shownafter"},
        PageCase{"VisibilityCollapse", "a<span style=\"visibility:collapse\">b</span>c", "ac"},
        PageCase{"VisibilityHiddenSpaces", "a <span style=\"visibility:hidden\">x</span> b",
                 "a  b"},
        PageCase{"VisibilityHiddenBlock", "a<div style=\"visibility:hidden\">x</div>b", "ab"},
        PageCase{"VisibilityHiddenSpaceInside", "<span style=\"visibility:hidden\">x </span>y",
                 "y"},
        PageCase{"VisibilityHiddenBr", "a<br style=\"visibility:hidden\">b", "ab"},
        PageCase{"VisibilityHiddenP", "<p style=\"visibility:hidden\">x</p>a<p>b</p>",
                 "a\r\n\r\nb"},
        PageCase{
            "VisibleInsideHiddenBlock",
            "<div style=\"visibility:hidden\">x<div style=\"visibility:visible\">y</div>z</div>w",
            "y\r\nw"},
        PageCase{"PreLine", "<div style=\"white-space:pre-line\">  a   b  \n  c\n\nd </div>",
                 "a b\r\nc\r\n\r\nd"},
        PageCase{"NoWrap", "<div style=\"white-space:nowrap\"> a   b \n c </div>", "a b c"},
        PageCase{"NormalInsidePre",
                 "<pre>a  b<span style=\"white-space:normal\">  c   d  </span>e  f</pre>",
                 "a  b c d e  f"},
        PageCase{"PreWrap", "<div style=\"white-space:pre-wrap\">  a  \n  b  </div>x",
                 "  a  \r\n  b  \r\nx"},
        PageCase{"BreakSpaces", "<div style=\"white-space:break-spaces\"> a  b </div>", " a  b "},
        PageCase{"Uppercase", "<p style=\"text-transform:uppercase\">In Our Area</p>",
                 "IN OUR AREA"},
        PageCase{"UppercaseLatin1", "<p style=\"text-transform:uppercase\">straße été ÿ</p>",
                 "STRASSE ÉTÉ Ÿ"},
        PageCase{"Lowercase", "<p style=\"text-transform:lowercase\">RENO NV ÉTÉ</p>",
                 "reno nv été"},
        PageCase{
            "Capitalize",
            "<p style=\"text-transform:capitalize\">main st, e-mail o'neil 3rd x.y a_b été</p>",
            "Main St, E-Mail O'neil 3rd X.Y A_b Été"},
        PageCase{"CapitalizeAcrossElements",
                 "<p style=\"text-transform:capitalize\">ab<b>cd</b> <i>ef</i></p>", "Abcd Ef"},
        PageCase{
            "CapitalizeNone",
            "<p style=\"text-transform:capitalize\">ab <span style=\"text-transform:none\">cd</sp"
            "an> ef</p>",
            "Ab cd Ef"},
        PageCase{"CapitalizeAfterImg",
                 "<p style=\"text-transform:capitalize\">ab<img src=x.png>cd</p>", "AbCd"},
        PageCase{"UppercaseInPre", "<pre style=\"text-transform:uppercase\">a b\nc</pre>",
                 "A B\r\nC"},
        PageCase{
            "StyleCaseAndSpaces",
            "<div STYLE=\"DISPLAY : INLINE ; COLOR: red\">a</div> <div style=\"display:inline\">b"
            "</div>",
            "a b"},
        PageCase{"StyleLastWins", "a<span style=\"display:block; display:inline\">b</span>c",
                 "abc"},
        PageCase{"StyleInvalidIgnored", "a<span style=\"display:bogus\">b</span>c", "abc"},
        PageCase{"StyleImportantFirst",
                 "a<span style=\"display:block !important; display:inline\">b</span>c",
                 "a\r\nb\r\nc"},
        PageCase{"CommentsAndStyleInValue", "a<div style=\"/*x*/display:inline\">b</div>c", "abc"},
        PageCase{"UppercaseExtendedA",
                 "<p style=\"text-transform:uppercase\">łódź žluť ő ı ſ ĸ ŉ</p>",
                 "ŁÓDŹ ŽLUŤ Ő I S ĸ ʼN"},
        PageCase{"LowercaseExtendedA", "<p style=\"text-transform:lowercase\">ŁÓDŹ ŽLUŤ Ő Ÿ</p>",
                 "łódź žluť ő ÿ"},
        PageCase{"UppercaseGreekCyrillic",
                 "<p style=\"text-transform:uppercase\">αβγ ς москва ёж</p>", "ΑΒΓ Σ МОСКВА ЁЖ"},
        PageCase{"LowercaseGreekCyrillic",
                 "<p style=\"text-transform:lowercase\">ΑΒΓ МОСКВА ЁЖ</p>", "αβγ москва ёж"},
        PageCase{"CapitalizeNbspAndDigits",
                 "<p style=\"text-transform:capitalize\">a b 1st 2-b (c) «d» “e” x’y</p>",
                 "A B 1st 2-B (C) «D» “E” X’y"}),
    test::PageCaseName);

// White space collapses as a browser's line layout collapses it.
INSTANTIATE_TEST_SUITE_P(
    WhiteSpace, BrowserTextTest,
    ::testing::Values(
        PageCase{"WhiteSpaceCollapses", "  Concord \n\t NH   03301  <b> bold </b> end ",
                 "Concord NH 03301 bold end"},
        PageCase{"InlineElementsJoin", "Con<i>cord</i> <span>NH</span> 03301", "Concord NH 03301"},
        PageCase{"EntitiesDecoded", "Smith &amp; Sons &lt;Dover DE&gt;", "Smith & Sons <Dover DE>"},
        PageCase{"NoBreakSpace", "Concord&nbsp;NH&nbsp; 03301 &nbsp; x", "Concord NH  03301   x"},
        PageCase{"Tabs", "a\tb", "a b"}, PageCase{"Cr", "a\rb\r\nc", "a b c"},
        PageCase{"Formfeed", "a\fb", "a\fb"}, PageCase{"FormFeedPre", "<pre>a\fb</pre>", "a\fb"},
        PageCase{"CrInPre", "<pre>a\rb\r\nc</pre>", "a\r\nb\r\nc"},
        PageCase{"PreTabs", "<pre>a\tb</pre>", "a\tb"},
        PageCase{"NestedInlineSpaces", "<span>a </span><span> b</span>", "a b"},
        PageCase{"SpaceBeforeBlock", "a <div> b </div> c", "a\r\nb\r\nc"},
        PageCase{"FontSpace", "<font> a </font><font> b </font>", "a b"},
        PageCase{"NobrSpaces", "<nobr> a  b </nobr>", "a b"}, PageCase{"Wbr", "ab<wbr>cd", "abcd"}),
    test::PageCaseName);

// Where we choose differently from the browser: an object with data shows no fallback
// content, as when its data loads (the row ObjectWithLoadableData above is the browser's
// text for that). A browser shows the fallback when the data cannot be loaded, which a
// program that fetches nothing cannot tell.
TEST(BrowserTextTest, ObjectWithDataHidesItsFallback) {
    // A plain TEST can share the name BrowserTextTest because gtest registers the parameterized
    // tests under prefixed suites such as LineBreaks/BrowserTextTest. The object here names data
    // the extractor never fetches, so its fallback text is dropped, and it yields nothing. The
    // spaces on either side stay, giving "a  b" with two spaces, as for the other replaced
    // elements such as InputBetween. ObjectWithoutData, with no data attribute, still shows its
    // fallback.
    EXPECT_EQ(HtmlToText("a <object data=\"x.swf\">Fallback NY x</object> b"), "a  b");
}

// Lowercased, a capital I with a dot gives a plain i; a browser gives i followed by a
// combining dot above (U+0307), which no one searching for an address wants.
TEST(BrowserTextTest, LowercaseDottedCapitalIIsAPlainI) {
    EXPECT_EQ(HtmlToText("<p style=\"text-transform:lowercase\">\xC4\xB0STANBUL</p>"), "istanbul");
}

// Nested fifty tables deep, below the parser's depth cap: the browser gave "cell\nafter".
TEST(BrowserTextTest, NestedTables) {
    // The page is built in code rather than written as a literal. Its size is 50 × 15 bytes of
    // openings, plus 4 for "cell", plus 50 × 18 bytes of closings, plus 5 for "after": 1659 bytes.
    std::string html;
    // Each pass opens one table, row and cell, so fifty passes nest 150 elements around the text.
    for (int i = 0; i < 50; ++i) {
        // The cell is opened inside the previous pass's cell, so each table is the only content of
        // the cell around it.
        html += "<table><tr><td>";
    }
    // The only text inside the tables. There is no second cell or row at any level, so no tab or
    // row break is expected between cells.
    html += "cell";
    // The closing loop must run as many times as the opening loop. Then "after" falls outside
    // every table, and the expected text has it on a line of its own.
    for (int i = 0; i < 50; ++i) {
        // The closing tags run in the reverse order of the openings (cell, row, table), so each
        // level closes the elements the matching opening pass began.
        html += "</td></tr></table>";
    }
    // Text after the outermost table. Its break from "cell" comes from the tables' ends.
    html += "after";
    // Fifty nested table ends give a single CR LF, not one per level. The required breaks of
    // nested blocks merge into one, as in the NestedDivs row, and the exact match would fail if
    // extra breaks piled up at any depth.
    EXPECT_EQ(HtmlToText(html), "cell\r\nafter");
}

}  // namespace
}  // namespace tallistro
