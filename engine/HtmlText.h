#pragma once
// The plain text a browser shows for a page's body (its innerText under the default style
// sheet), with CR LF between lines. Nothing is fetched and nothing is run: no network,
// no scripts, no external resources.
//
// Rules: block elements stand on lines of their own, <p> has a blank line before and after,
// <br> breaks the line, table cells are separated by a tab, <pre> and white-space:pre keep
// their spaces and line breaks, other white space collapses to one space and disappears at
// line edges; head, script, style, template, noscript, textarea, select and iframe content,
// elements with the hidden attribute and inline display:none are dropped. U+00A0 is kept
// as it is, so it never counts as the space around a state code.

#include <string>
#include <string_view>

namespace tallistro {

// Parses valid UTF-8 HTML into a fresh tree and returns its body text.
// Throws LoadError("the document has no body") for a frameset page.
std::string HtmlToText(std::string_view utf8Html);

// Reads, decodes and renders a page from disk. Throws LoadError naming the path when the
// file cannot be read, the page is too large for the memory available, or has no body.
std::string LoadHtmlText(const std::string& path);

}  // namespace tallistro
