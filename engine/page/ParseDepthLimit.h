#pragma once
// Caps how deep the parser nests elements, as browsers cap the tree their parser builds.
//
// Without a cap, a page of 100,000 nested <div>s takes the parser tens of seconds: each
// start tag checks scopes along the whole stack of open elements, so the time grows with
// the square of the depth. With the cap, when the stack is kMaxOpenElements deep, the
// innermost ordinary element is closed before the next start tag, so the new element
// becomes its sibling instead of its child. Text stays where it was in document order,
// and blocks still stand on lines of their own, so the page text is what a browser shows
// (past that depth a browser, too, stops nesting and attaches new elements side by side).
//
// Only ordinary HTML elements of the body (in table cells and captions too) are closed
// this way: table parts, select, template, formatting markers and foreign content are left
// to the parser's own rules.

#include <cstddef>

struct myhtml_tree;

namespace tallistro {

inline constexpr std::size_t kMaxOpenElements = 512;

// Installs the cap on a tree before it parses.
void LimitParseDepth(struct myhtml_tree* tree);

}  // namespace tallistro
