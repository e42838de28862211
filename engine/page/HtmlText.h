#pragma once
// The plain text a browser shows for a page's body (its innerText under the default style
// sheet), with CR LF between lines. Nothing is fetched and nothing is run: no network,
// no scripts, no external resources.
//
// The rules are a browser's innerText over its default style sheet and the elements' own
// style attributes (BodyTextWalker.h lists what is shown and how; PageTextBuilder.h how
// lines and white space come out). No style sheet is read; scripts are taken as enabled,
// so <noscript> content stays hidden. U+00A0 is kept as it is, so it never counts as the
// space around a state code. Nesting is capped at 512 open elements while parsing, as in
// a browser (ParseDepthLimit.h).

#include <string>
#include <string_view>

namespace tallistro {

// Parses valid UTF-8 HTML into a fresh tree and returns its body text.
// Throws LoadError("the document has no body") for a frameset page.
std::string HtmlToText(std::string_view utf8Html);

// Decodes and renders a page's bytes (a file's or an archive entry's); errors name `label`.
// Parsing takes roughly 12 to 19 times the page's size: a caller that reads pages of any
// size checks first that the memory is there (see DocumentReader).
std::string HtmlBytesToText(const std::string& bytes, const std::string& label);

}  // namespace tallistro
