#pragma once
// The encoding of an HTML file's bytes, decided before parsing: a byte-order mark, then a
// charset declared by a meta element in the first 1024 bytes, then the plain-text rule
// (valid UTF-8, else Windows-1252). The parser is always given valid UTF-8.

#include <string>
#include <string_view>

#include "TextDecoder.h"

namespace tallistro {

// The encoding named by a <meta charset> or <meta http-equiv content="...charset=..."> in
// the first 1024 bytes, when it is one this program decodes; none otherwise.
struct DeclaredCharset {
    bool found = false;
    TextEncoding encoding = TextEncoding::Utf8;
};
DeclaredCharset FindMetaCharset(std::string_view bytes);

// The page's bytes as valid UTF-8, mark removed.
std::string DecodeHtmlBytes(std::string_view bytes);

}  // namespace tallistro
