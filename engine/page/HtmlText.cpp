#include "HtmlText.h"

#include <myhtml/api.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

#include "BodyTextWalker.h"
#include "FileBytes.h"
#include "HtmlEncoding.h"
#include "ParseDepthLimit.h"

namespace tallistro {

namespace {

struct MyhtmlDeleter {
    void operator()(myhtml_t* parser) const { myhtml_destroy(parser); }
    void operator()(myhtml_tree_t* tree) const { myhtml_tree_destroy(tree); }
};
using ParserPtr = std::unique_ptr<myhtml_t, MyhtmlDeleter>;
using TreePtr = std::unique_ptr<myhtml_tree_t, MyhtmlDeleter>;

}  // namespace

std::string HtmlToText(std::string_view utf8Html) {
    if (utf8Html.empty()) {
        return {};  // an empty page has an empty body
    }
    // One single-threaded parser per thread, but a fresh tree per document: reusing a tree
    // across documents is unsafe.
    thread_local ParserPtr parser = [] {
        ParserPtr created(myhtml_create());
        if (!created || myhtml_init(created.get(), MyHTML_OPTIONS_PARSE_MODE_SINGLE, 1, 0) !=
                            MyHTML_STATUS_OK) {
            throw std::bad_alloc();
        }
        return created;
    }();
    TreePtr tree(myhtml_tree_create());
    if (!tree || myhtml_tree_init(tree.get(), parser.get()) != MyHTML_STATUS_OK) {
        throw std::bad_alloc();
    }
    LimitParseDepth(tree.get());
    // The parser miscounts text lengths around NUL characters (it cut a node inside a
    // multi-byte character). Browsers drop NUL from body text anyway, so drop it first.
    std::string withoutNul;
    if (utf8Html.find('\0') != std::string_view::npos) {
        withoutNul.reserve(utf8Html.size());
        std::copy_if(utf8Html.begin(), utf8Html.end(), std::back_inserter(withoutNul),
                     [](char c) { return c != '\0'; });
        utf8Html = withoutNul;
    }
    if (myhtml_parse(tree.get(), MyENCODING_UTF_8, utf8Html.data(), utf8Html.size()) !=
        MyHTML_STATUS_OK) {
        throw LoadError("the page could not be parsed");
    }
    myhtml_tree_node_t* body = myhtml_tree_get_node_body(tree.get());
    if (body == nullptr) {
        throw LoadError("the document has no body");
    }
    return BodyText(body);
}

std::string HtmlBytesToText(const std::string& bytes, const std::string& label) {
    try {
        return HtmlToText(DecodeHtmlBytes(bytes));
    } catch (const LoadError& error) {
        throw LoadError(label + ": " + error.what());
    }
}

}  // namespace tallistro
