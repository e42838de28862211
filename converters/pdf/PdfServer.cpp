#include "PdfServer.h"

#include <malloc.h>

#include <cstring>
#include <string>
#include <vector>

#include "PdfFrames.h"
#include "PdfPagesText.h"

namespace tallistro {

namespace {

// After a PDF this big, the memory it took goes back to the system: the process lives on,
// idle, for the rest of the run.
constexpr std::size_t kTrimAfterBytes = std::size_t{8} << 20;

// Reads a header line into `line` (its line end dropped). False at the end of the input
// (`line` left empty when it ended between requests) or on a line too long to be a header.
bool ReadHeaderLine(std::FILE* in, std::string& line) {
    char buffer[pdf_frames::kLongestHeader + 2];
    line.clear();
    if (std::fgets(buffer, sizeof buffer, in) == nullptr) {
        return false;
    }
    line.assign(buffer);
    if (line.empty() || line.back() != '\n') {
        return false;
    }
    line.pop_back();
    return true;
}

bool WriteAnswer(std::FILE* out, const PdfPagesOutcome& outcome) {
    const std::string header = pdf_frames::Header(
        outcome.read ? pdf_frames::kText : pdf_frames::kFailed, outcome.text.size());
    return std::fwrite(header.data(), 1, header.size(), out) == header.size() &&
           std::fwrite(outcome.text.data(), 1, outcome.text.size(), out) == outcome.text.size() &&
           std::fwrite(pdf_frames::kEnd.data(), 1, pdf_frames::kEnd.size(), out) ==
               pdf_frames::kEnd.size() &&
           std::fflush(out) == 0;
}

}  // namespace

int ServePdfRequests(std::FILE* in, std::FILE* out) {
    std::string line;
    while (ReadHeaderLine(in, line)) {
        std::string_view kind;
        std::uint64_t size = 0;
        if (!pdf_frames::ParseHeader(line, kind, size) || kind != pdf_frames::kRequest) {
            std::fprintf(stderr, "tallistro-pdf: not a request: %s\n", line.c_str());
            return 2;
        }
        // The PDF is read straight into the buffer the document keeps: one copy of it here.
        std::vector<char> bytes(size);
        if (std::fread(bytes.data(), 1, bytes.size(), in) != bytes.size()) {
            std::fprintf(stderr, "tallistro-pdf: the input ended inside a PDF\n");
            return 2;
        }
        const PdfPagesOutcome outcome = PdfPagesText(std::move(bytes));
        if (!WriteAnswer(out, outcome)) {
            return 2;  // the reader is gone
        }
        if (size >= kTrimAfterBytes || outcome.text.size() >= kTrimAfterBytes) {
            ::malloc_trim(0);
        }
    }
    return std::feof(in) != 0 && line.empty() ? 0 : 2;
}

}  // namespace tallistro
