#include "ParseDepthLimit.h"

// The tree's stack of open elements is not part of the public interface; these headers
// declare it.
#include <myhtml/myhtml.h>
#include <myhtml/tree.h>

namespace tallistro {

namespace {

bool IsVoidElement(myhtml_tag_id_t tag) {
    switch (tag) {
        case MyHTML_TAG_AREA:
        case MyHTML_TAG_BASE:
        case MyHTML_TAG_BR:
        case MyHTML_TAG_COL:
        case MyHTML_TAG_EMBED:
        case MyHTML_TAG_HR:
        case MyHTML_TAG_IMG:
        case MyHTML_TAG_IMAGE:
        case MyHTML_TAG_INPUT:
        case MyHTML_TAG_KEYGEN:
        case MyHTML_TAG_LINK:
        case MyHTML_TAG_META:
        case MyHTML_TAG_PARAM:
        case MyHTML_TAG_SOURCE:
        case MyHTML_TAG_TRACK:
        case MyHTML_TAG_WBR:
            return true;
        default:
            return false;
    }
}

// Elements whose closing the parser tracks beyond the stack (insertion modes, markers in
// the list of active formatting elements, the template stack): never closed early.
bool MayCloseEarly(myhtml_tree_node_t* node) {
    if (myhtml_node_namespace(node) != MyHTML_NAMESPACE_HTML) {
        return false;
    }
    switch (myhtml_node_tag_id(node)) {
        case MyHTML_TAG_HTML:
        case MyHTML_TAG_HEAD:
        case MyHTML_TAG_BODY:
        case MyHTML_TAG_FRAMESET:
        case MyHTML_TAG_TEMPLATE:
        case MyHTML_TAG_TABLE:
        case MyHTML_TAG_CAPTION:
        case MyHTML_TAG_COLGROUP:
        case MyHTML_TAG_TBODY:
        case MyHTML_TAG_THEAD:
        case MyHTML_TAG_TFOOT:
        case MyHTML_TAG_TR:
        case MyHTML_TAG_TD:
        case MyHTML_TAG_TH:
        case MyHTML_TAG_SELECT:
        case MyHTML_TAG_APPLET:
        case MyHTML_TAG_OBJECT:
        case MyHTML_TAG_MARQUEE:
        case MyHTML_TAG_BUTTON:
            return false;
        default:
            return true;
    }
}

// The modes in which start tags build body content: the body itself, and table parts whose
// content is parsed by the body's rules (or foster-parented out of the table).
bool IsCappedMode(myhtml_insertion_mode mode) {
    switch (mode) {
        case MyHTML_INSERTION_MODE_IN_BODY:
        case MyHTML_INSERTION_MODE_IN_TABLE:
        case MyHTML_INSERTION_MODE_IN_TABLE_BODY:
        case MyHTML_INSERTION_MODE_IN_ROW:
        case MyHTML_INSERTION_MODE_IN_CELL:
        case MyHTML_INSERTION_MODE_IN_CAPTION:
            return true;
        default:
            return false;
    }
}

// Closes ordinary elements at the top of a full stack before the start tag `token`.
[[gnu::noinline]] void MakeRoomFor(myhtml_tree_t* tree, const myhtml_token_node_t* token) {
    if ((token->type & MyHTML_TOKEN_TYPE_CLOSE) != 0 || token->tag_id == MyHTML_TAG__TEXT ||
        token->tag_id == MyHTML_TAG__COMMENT || token->tag_id == MyHTML_TAG__DOCTYPE ||
        token->tag_id == MyHTML_TAG__END_OF_FILE || IsVoidElement(token->tag_id) ||
        !IsCappedMode(tree->insert_mode)) {
        return;
    }
    myhtml_tree_list_t* open = tree->open_elements;
    while (open->length >= kMaxOpenElements) {
        myhtml_tree_node_t* current = open->list[open->length - 1];
        if (!MayCloseEarly(current)) {
            break;
        }
        myhtml_tree_open_elements_pop(tree);
        // A formatting element left in the active list would be recreated by the next
        // start tag, so it goes from there too, as a real end tag would take it.
        myhtml_tree_active_formatting_remove(tree, current);
    }
}

// Runs on the parsing thread before each token reaches the tree builder, so it is kept to
// one comparison in the common case.
void* BeforeToken(myhtml_tree_t* tree, myhtml_token_node_t* token, void* context) {
    const myhtml_tree_list_t* open = tree->open_elements;
    if (open != nullptr && open->length >= kMaxOpenElements) {
        MakeRoomFor(tree, token);
    }
    return context;
}

}  // namespace

void LimitParseDepth(myhtml_tree_t* tree) {
    myhtml_callback_before_token_done_set(tree, BeforeToken, nullptr);
}

}  // namespace tallistro
