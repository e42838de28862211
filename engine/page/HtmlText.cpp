#include "HtmlText.h"

#include <myhtml/api.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "AllocatorTuning.h"
#include "BodyTextWalker.h"
#include "FileBytes.h"
#include "HtmlEncoding.h"
#include "ParseDepthLimit.h"

namespace tallistro {

namespace {

// Parsing takes roughly 12 to 19 times the page's size; refuse pages beyond that margin
// rather than exhaust the machine.
constexpr std::uint64_t kParseMemoryFactor = 20;

std::uint64_t AvailableMemoryBytes() {
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    std::uint64_t kib = 0;
    std::string unit;
    while (meminfo >> key >> kib >> unit) {
        if (key == "MemAvailable:") {
            return kib * 1024;
        }
    }
    const long pages = ::sysconf(_SC_AVPHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    return pages > 0 && pageSize > 0
               ? static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize)
               : UINT64_MAX;
}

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
    KeepLargeBlocksForReuse();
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

std::string LoadHtmlText(const std::string& path) {
    return HtmlBytesToText(ReadFileBytes(path), path);
}

std::string HtmlBytesToText(std::string bytes, const std::string& path) {
    const std::uint64_t needed = static_cast<std::uint64_t>(bytes.size()) * kParseMemoryFactor;
    const std::uint64_t available = AvailableMemoryBytes();
    if (needed > available) {
        throw LoadError(path + ": the page is too large to read with the memory available (" +
                        std::to_string(needed >> 20) + " MB needed, " +
                        std::to_string(available >> 20) + " MB free)");
    }
    try {
        return HtmlToText(DecodeHtmlBytes(bytes));
    } catch (const LoadError& error) {
        throw LoadError(path + ": " + error.what());
    }
}

}  // namespace tallistro
