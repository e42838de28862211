/*
 * Turns a page's bytes into the UTF-8 the parser needs, deciding the encoding before parsing. A
 * byte-order mark wins. Next comes the first meta charset in the first 1024 bytes whose label is
 * known. Otherwise the bytes are kept if they are valid UTF-8, else read as Windows-1252.
 * FindMetaCharset lowers that head once, so tag, attribute and label matching are all
 * case-insensitive, and EncodingForLabel needs only exact comparisons.
 */
#include "HtmlEncoding.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace tallistro {

namespace {

std::string Lowered(std::string_view text) {
    std::string out(text);
    // The unsigned char cast keeps bytes above 127 from reaching tolower as negative values.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

bool IsLabelChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '_' || c == ':' ||
           c == '.';
}

// Labels from the encoding standard that name the encodings we decode. A page declaring
// UTF-16 in a meta element cannot really be UTF-16 (the meta was readable as ASCII), and
// browsers read such pages as UTF-8; so do we.
DeclaredCharset EncodingForLabel(std::string_view label) {
    static constexpr std::array<std::string_view, 7> kUtf8 = {
        "utf-8", "utf8", "unicode-1-1-utf-8", "utf-16", "utf-16le", "utf-16be", "unicode"};
    static constexpr std::array<std::string_view, 15> kWindows1252 = {
        "windows-1252", "cp1252",         "x-cp1252", "iso-8859-1", "iso8859-1",
        "iso_8859-1",   "iso88591",       "latin1",   "l1",         "us-ascii",
        "ascii",        "ansi_x3.4-1968", "cp819",    "ibm819",     "iso-ir-100"};
    if (std::find(kUtf8.begin(), kUtf8.end(), label) != kUtf8.end()) {
        return {true, TextEncoding::Utf8};
    }
    if (std::find(kWindows1252.begin(), kWindows1252.end(), label) != kWindows1252.end()) {
        return {true, TextEncoding::Windows1252};
    }
    // An unknown label gives found=false, which sends FindMetaCharset on to the next meta element.
    return {};
}

}  // namespace

DeclaredCharset FindMetaCharset(std::string_view bytes) {
    const std::string head = Lowered(bytes.substr(0, std::min<std::size_t>(bytes.size(), 1024)));
    std::size_t at = 0;
    while ((at = head.find("<meta", at)) != std::string::npos) {
        // A tag with no closing '>' runs to the end of the 1024-byte head; setting at to tagEnd
        // then makes the next find fail and ends the loop.
        const std::size_t tagEnd = std::min(head.find('>', at), head.size());
        const std::string_view tag = std::string_view(head).substr(at, tagEnd - at);
        at = tagEnd;
        // Finding charset anywhere in the tag matches both <meta charset="UTF-8"> and
        // content="text/html; charset=iso-8859-1"; a meta with no charset, such as a viewport
        // meta, is skipped.
        const std::size_t name = tag.find("charset");
        if (name == std::string_view::npos) {
            continue;
        }
        // 7 is the length of "charset". For <meta charset="utf-8", p skips the '=' and '"' to land
        // on 'u', and q stops at the closing quote, giving the label "utf-8".
        std::size_t p = name + 7;
        while (p < tag.size() &&
               (tag[p] == ' ' || tag[p] == '=' || tag[p] == '"' || tag[p] == '\'')) {
            ++p;
        }
        std::size_t q = p;
        while (q < tag.size() && IsLabelChar(tag[q])) {
            ++q;
        }
        const DeclaredCharset declared = EncodingForLabel(tag.substr(p, q - p));
        if (declared.found) {
            return declared;
        }
    }
    return {};
}

std::string DecodeHtmlBytes(std::string_view bytes) {
    const ByteOrderMark mark = DetectByteOrderMark(bytes);
    if (mark.length != 0) {
        return DecodeAs(bytes.substr(mark.length), mark.encoding);
    }
    const DeclaredCharset declared = FindMetaCharset(bytes);
    if (declared.found) {
        return DecodeAs(bytes, declared.encoding);
    }
    return IsValidUtf8(bytes) ? std::string(bytes) : Windows1252ToUtf8(bytes);
}

}  // namespace tallistro
