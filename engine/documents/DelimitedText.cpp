/*
 * DelimiterFor picks the separator from the file's extension, or by counting separators outside
 * quotes on the first record. DelimitedRowsText then rewrites the text in one pass into tab-joined
 * fields and CR LF rows, passing each quoted field to AppendQuoted. fieldStart records whether the
 * next character opens a field, so only a quote in that place starts quoting.
 */
#include "DelimitedText.h"

#include <cstddef>

#include "FileKind.h"

namespace tallistro {

namespace {

bool IsLineBreak(char c) {
    return c == '\r' || c == '\n';
}

// Appends a quoted field's data from just after its opening quote; returns the position
// just past its closing quote (or the text's end when the quote is never closed).
std::size_t AppendQuoted(std::string_view text, std::size_t at, std::string& out) {
    while (at < text.size()) {
        const char c = text[at];
        if (c == '"') {
            // A doubled quote is one quote of data: "a""b" gives a"b.
            if (at + 1 < text.size() && text[at + 1] == '"') {
                out.push_back('"');
                at += 2;
                continue;
            }
            return at + 1;
        }
        // "x\r\ny" inside quotes becomes "x y", not "x  y".
        if (c == '\r' && at + 1 < text.size() && text[at + 1] == '\n') {
            ++at;  // CR LF inside a field is one break
        }
        out.push_back(c == '\t' || IsLineBreak(c) ? ' ' : c);
        ++at;
    }
    // An unclosed quote makes the rest of the text one field.
    return at;
}

}  // namespace

char DelimiterFor(std::string_view name, std::string_view text) {
    // OR with 0x20 lowers ASCII letters, so ".TSV" and ".tsv" both match.
    if (const std::string extension = GetFileExtension(name);
        extension.size() == 3 && (extension[0] | 0x20) == 't' && (extension[1] | 0x20) == 's' &&
        (extension[2] | 0x20) == 'v') {
        return '\t';
    }
    std::size_t commas = 0;
    std::size_t semicolons = 0;
    bool quoted = false;
    for (const char c : text) {
        if (c == '"') {
            // An escaped "" toggles twice and leaves the state unchanged, and a line break inside
            // quotes does not end the first record.
            quoted = !quoted;
        } else if (!quoted && IsLineBreak(c)) {
            break;
        } else if (!quoted) {
            commas += c == ',' ? 1 : 0;
            semicolons += c == ';' ? 1 : 0;
        }
    }
    // A tie, or no separators at all, gives ',': "a;b,c" gives ',', while "a;b;c,d" gives ';'.
    return semicolons > commas ? ';' : ',';
}

std::string DelimitedRowsText(std::string_view text, char separator) {
    std::string out;
    // The extra sixteenth leaves room for the CR added to each LF-only line.
    out.reserve(text.size() + text.size() / 16);
    std::size_t at = 0;
    bool fieldStart = true;
    while (at < text.size()) {
        const char c = text[at];
        // After the closing quote fieldStart is false, so text up to the separator is kept:
        // "ab"cd,e gives abcd, a tab, then e.
        if (fieldStart && c == '"') {
            at = AppendQuoted(text, at + 1, out);
            fieldStart = false;
        } else if (c == separator) {
            out.push_back('\t');
            fieldStart = true;
            ++at;
        } else if (IsLineBreak(c)) {
            // CR LF is taken as one break; a lone CR or LF also becomes "\r\n", and blank lines
            // stay as empty rows.
            at += c == '\r' && at + 1 < text.size() && text[at + 1] == '\n' ? 2U : 1U;
            out.append("\r\n");
            fieldStart = true;
        } else {
            // A tab inside a field would split its cell, so it becomes a space. When the separator
            // is a tab, the branch above takes it first.
            out.push_back(c == '\t' ? ' ' : c);
            fieldStart = false;
            ++at;
        }
    }
    return out;
}

}  // namespace tallistro
