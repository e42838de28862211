// The clipboard text, byte for byte.

#include <gtest/gtest.h>

#include "ClipboardText.h"
#include "ScriptedList.h"

namespace tallistro {
namespace {

using test::ScriptedList;

TEST(ClipboardTextTest, BuildsTheExactText) {
    ScriptedList example;
    example.Add({"John Smith"});
    example.Add({"Concord NH 03301"});
    example.Add({""});
    // Every checked row ends in CRLF, so the empty third row still adds its own "\r\n", while an
    // empty list gives an empty string.
    EXPECT_EQ(ClipboardText(example), "John Smith\r\nConcord NH 03301\r\n\r\n");

    EXPECT_EQ(ClipboardText(ScriptedList()), "");

    ScriptedList edges;
    edges.Add({"trailing spaces   "});
    edges.Add({"inner  spaces stay"});
    edges.Add({"tab stays\t"});
    edges.Add({"unchecked"}, false);
    edges.Add({"Caf\xC3\xA9"});
    // Only trailing spaces are trimmed: inner spaces and a final tab stay, the unchecked row
    // leaves no line at all, and non-ASCII bytes pass through unchanged.
    EXPECT_EQ(ClipboardText(edges),
              "trailing spaces\r\ninner  spaces stay\r\ntab stays\t\r\nCaf\xC3\xA9\r\n");

    ScriptedList allUnchecked;
    allUnchecked.Add({"x"}, false);
    EXPECT_EQ(ClipboardText(allUnchecked), "");

    ScriptedList columns;
    columns.headers = {"Name", "City"};
    columns.Add({"Ann", "Dover  "});
    columns.Add({"Barbara", ""});
    columns.Add({"\xC3\x89mile", "Erie"});
    // Headers are not copied. Inner cells are padded to their column's widest cell: "Barbara" is
    // seven wide, so "Ann" gets four spaces, and the name starting with a two-byte sequence counts
    // it as one, getting two.
    EXPECT_EQ(ClipboardText(columns), "Ann    \tDover\r\nBarbara\t\r\n\xC3\x89mile  \tErie\r\n")
        << "inner columns keep padding and tab; only the last cell's spaces are trimmed";
}

}  // namespace
}  // namespace tallistro
