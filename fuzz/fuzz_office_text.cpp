// Any XML part, read as a Word part, as an OpenDocument body, as an OpenDocument's master
// pages and as a presentation's slide, gives text or a reported failure, never a crash; in the
// engine's form the text is valid UTF-8. The Word reader also finds the headers and footers a
// body names, and the presentation reader the slides a presentation part lists. The same part
// read as a workbook's parts and as an OpenDocument spreadsheet gives sheets or a failure.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "DocumentReader.h"
#include "FileBytes.h"
#include "OfficeText.h"
#include "SpreadsheetXml.h"
#include "TextDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string xml(reinterpret_cast<const char*>(data), size);
    std::string (*const readers[])(std::string, std::uint64_t) = {
        tallistro::WordXmlToText, tallistro::OpenDocumentXmlToText,
        tallistro::OpenDocumentStylesXmlToText, tallistro::SlideXmlToText};
    for (const auto read : readers) {
        try {
            const std::string lines = read(xml, tallistro::kXmlMemoryBudget);
            if (!tallistro::IsValidUtf8(tallistro::Utf8LinesToText(lines))) {
                std::abort();
            }
        } catch (const tallistro::LoadError&) {
            // XML that is not well formed is a reported failure
        }
    }
    try {
        tallistro::PresentationSlideIds(xml, tallistro::kXmlMemoryBudget);
    } catch (const tallistro::LoadError&) {
    }
    constexpr std::uint64_t kSheetLimit = std::uint64_t{16} << 20;
    try {
        (void)tallistro::WorkbookSheets(xml);
        const std::vector<std::string> strings = tallistro::WorkbookSharedStrings(xml);
        (void)tallistro::WorksheetRows(xml, strings, kSheetLimit);
    } catch (const tallistro::LoadError&) {
    }
    try {
        tallistro::OpenDocumentSheets(xml, "a.ods", kSheetLimit, [](tallistro::SheetText sheet) {
            if (sheet.rows.size() > kSheetLimit) {
                std::abort();  // the limit holds whatever the part claims
            }
        });
    } catch (const tallistro::LoadError&) {
    }
    return 0;
}
