// Any bytes decode to valid UTF-8 without a lone LF, and the vectorised classification agrees
// with the byte-by-byte one.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "HtmlEncoding.h"
#include "TextDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string text = tallistro::DecodeText(bytes);
    if (!tallistro::IsValidUtf8(text) || tallistro::ClassifyTextScalar(text).loneLineFeed) {
        std::abort();
    }
    if (!(tallistro::ClassifyText(bytes) == tallistro::ClassifyTextScalar(bytes))) {
        std::abort();
    }
    if (!tallistro::IsValidUtf8(tallistro::DecodeHtmlBytes(bytes))) {
        std::abort();
    }
    return 0;
}
