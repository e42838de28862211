#pragma once
// The innerText of a parsed page's body: which elements are rendered and how, following
// the default style sheet of a browser and the elements' own style attributes. The text
// itself is assembled by PageTextBuilder.
//
// Rendering choices a browser makes that matter here:
// - never shown: head, script, style, template, noscript (scripts are taken as enabled,
//   so their fallback stays hidden), title and the other head elements; the hidden
//   attribute, datalist, rp, a dialog without open and an audio without controls unless
//   the style attribute gives a display;
// - replaced elements (img, input, textarea, iframe, video, audio, canvas, embed, meter,
//   progress, an object with data) show no text of their own or of their children, but
//   keep the white space beside them; buttons and marquees are inline-blocks;
// - a select shows each option's text on a line of its own (optgroup labels are not shown);
// - in an SVG only <text> shows, one block per element, and foreignObject content;
// - a closed details shows only its first summary.
//
// The walk uses an explicit stack, so a page nested any depth cannot overflow the call
// stack.

#include <string>

struct myhtml_tree_node;

namespace tallistro {

std::string BodyText(struct myhtml_tree_node* body);

}  // namespace tallistro
