#pragma once
// The frames the PDF converter (tallistro-pdf) and the readers exchange over its standard
// input and output, one document at a time: a request "PDF <size>\n" followed by the PDF's
// <size> bytes; an answer "TEXT <size>\n" or "FAILED <size>\n", then <size> bytes (the text in
// reading order, or why the PDF could not be read), then "END\n". The size comes first so
// neither side scans the bytes; the end marker after them tells a whole answer from one cut
// short by a converter that died or wrote something else. Header-only: both sides build it.

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

namespace tallistro::pdf_frames {

inline constexpr std::string_view kRequest = "PDF";
inline constexpr std::string_view kText = "TEXT";
inline constexpr std::string_view kFailed = "FAILED";
inline constexpr std::string_view kEnd = "END\n";
// A header line is a word, a space, at most 20 digits and a line end.
inline constexpr std::size_t kLongestHeader = 32;

inline std::string Header(std::string_view kind, std::uint64_t size) {
    return std::string(kind) + " " + std::to_string(size) + "\n";
}

// A header line (without its line end) taken apart: its kind and size. False when the line
// is not "WORD DIGITS".
inline bool ParseHeader(std::string_view line, std::string_view& kind, std::uint64_t& size) {
    const std::size_t space = line.find(' ');
    if (space == std::string_view::npos || space == 0 || space + 1 == line.size()) {
        return false;
    }
    kind = line.substr(0, space);
    const char* first = line.data() + space + 1;
    const char* last = line.data() + line.size();
    const auto [end, error] = std::from_chars(first, last, size);
    return error == std::errc() && end == last;
}

}  // namespace tallistro::pdf_frames
