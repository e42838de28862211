// Any page, decoded as the loader decodes it, renders without crashing to valid UTF-8.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FileBytes.h"
#include "HtmlEncoding.h"
#include "HtmlText.h"
#include "TextDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    try {
        const std::string text = tallistro::HtmlToText(tallistro::DecodeHtmlBytes(bytes));
        if (!tallistro::IsValidUtf8(text)) {
            std::abort();
        }
    } catch (const tallistro::LoadError&) {
        // a page without a body is a reported failure, not a crash
    }
    return 0;
}
