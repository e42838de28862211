// Any XML part, read as a Word body and as an OpenDocument body, gives text or a reported
// failure, never a crash; in the engine's form the text is valid UTF-8.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "DocumentReader.h"
#include "FileBytes.h"
#include "OfficeText.h"
#include "TextDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string xml(reinterpret_cast<const char*>(data), size);
    for (bool word : {true, false}) {
        try {
            const std::string lines =
                word ? tallistro::WordXmlToText(xml) : tallistro::OpenDocumentXmlToText(xml);
            if (!tallistro::IsValidUtf8(tallistro::Utf8LinesToText(lines))) {
                std::abort();
            }
        } catch (const tallistro::LoadError&) {
            // XML that is not well formed is a reported failure
        }
    }
    return 0;
}
