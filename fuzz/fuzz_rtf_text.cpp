// Any bytes read as an RTF document give valid UTF-8 text, never a crash, and no more than
// three bytes of text for each byte read (a code page's byte as UTF-8) and a line end: deep
// nesting, huge numbers and \bin past the end included.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "RtfText.h"
#include "TextDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view rtf(reinterpret_cast<const char*>(data), size);
    const std::string text = tallistro::RtfToText(rtf);
    if (!tallistro::IsValidUtf8(text) || text.size() > 3 * size + 1) {
        std::abort();
    }
    return 0;
}
