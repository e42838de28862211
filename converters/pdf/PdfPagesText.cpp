#include "PdfPagesText.h"

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-page.h>

#include <memory>
#include <string>

namespace tallistro {

namespace {

// What Poppler said while the document in hand was read: its last complaint names why a PDF
// could not be opened. Poppler's messages go here rather than to standard error. One document
// at a time: the converter has a single thread.
std::string g_lastComplaint;

// Poppler's messages read "error: WHAT" or "error (OFFSET): WHAT"; WHAT is kept.
void KeepComplaint(const std::string& message, void* /*closure*/) {
    const std::size_t colon = message.find(": ");
    g_lastComplaint = message.rfind("error", 0) == 0 && colon != std::string::npos
                          ? message.substr(colon + 2)
                          : message;
}

std::string Because(const std::string& what) {
    return g_lastComplaint.empty() ? what : what + ": " + g_lastComplaint;
}

bool IsBlank(const std::string& text) {
    return text.find_first_not_of(" \t\r\n\f\v") == std::string::npos;
}

}  // namespace

PdfPagesOutcome PdfPagesText(std::vector<char> bytes) {
    static const bool quiet = (poppler::set_debug_error_function(KeepComplaint, nullptr), true);
    (void)quiet;
    g_lastComplaint.clear();
    const std::unique_ptr<poppler::document> document(poppler::document::load_from_data(&bytes));
    if (document == nullptr) {
        return {false, Because("not a PDF that can be read")};
    }
    if (document->is_locked()) {
        return {false, "the PDF is locked with a password"};
    }
    PdfPagesOutcome outcome{true, {}};
    const int pages = document->pages();
    for (int index = 0; index < pages; ++index) {
        const std::unique_ptr<poppler::page> page(document->create_page(index));
        if (page == nullptr) {
            continue;
        }
        const poppler::byte_array utf8 =
            page->text(poppler::rectf(), poppler::page::non_raw_non_physical_layout).to_utf8();
        outcome.text.append(utf8.data(), utf8.size());
    }
    // No text and a complaint: the pages could not be read (a stream that does not inflate,
    // a page missing from the file), which is not the same as pages of scanned images.
    if (!g_lastComplaint.empty() && IsBlank(outcome.text)) {
        return {false, "the PDF is damaged (" + g_lastComplaint + ")"};
    }
    return outcome;
}

}  // namespace tallistro
