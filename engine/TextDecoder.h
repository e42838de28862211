#pragma once
// Bytes of a file to the engine's text: UTF-8 whose lines end in CR LF.
//
// Order of decisions: a byte-order mark (UTF-8, UTF-16 LE, UTF-16 BE) wins and is dropped;
// without one, a NUL in (nearly) every other byte of the first 4 KB means UTF-16 without a
// mark; bytes that are valid UTF-8 are taken as UTF-8; text holding valid multi-byte UTF-8
// and few invalid bytes (under 1 % of its non-ASCII bytes) is UTF-8 with U+FFFD for those;
// anything else is read as Windows-1252, byte by byte. Finally every LF not preceded by CR becomes
// CR LF, because the modes split on CR LF alone and files written here end lines with a bare LF. A
// lone CR stays inside its line.

#include <optional>
#include <string>
#include <string_view>

namespace tallistro {

enum class TextEncoding { Utf8, Utf16Le, Utf16Be, Windows1252 };

// The encoding a mark announces and the mark's length, or {Utf8, 0} without a mark.
struct ByteOrderMark {
    TextEncoding encoding = TextEncoding::Utf8;
    std::size_t length = 0;
};
ByteOrderMark DetectByteOrderMark(std::string_view bytes) noexcept;

bool IsValidUtf8(std::string_view bytes) noexcept;

// The characters of UTF-8 text, as a display or a spreadsheet's cell counts them: the bytes
// that start one (any but a continuation byte).
inline std::size_t CountCharacters(std::string_view text) noexcept {
    std::size_t count = 0;
    for (const char c : text) {
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    }
    return count;
}

// How much of a text is UTF-8: its non-ASCII bytes, its valid multi-byte sequences, and the
// bytes that belong to none.
struct Utf8Census {
    std::size_t nonAscii = 0;
    std::size_t sequences = 0;
    std::size_t invalid = 0;
};
Utf8Census CountUtf8(std::string_view bytes) noexcept;
bool IsMostlyUtf8(const Utf8Census& census) noexcept;

// UTF-16 without a byte-order mark, told by the NUL high bytes of its first kUtf16SampleBytes.
inline constexpr std::size_t kUtf16SampleBytes = 4096;
std::optional<TextEncoding> DetectUnmarkedUtf16(std::string_view bytes) noexcept;

// Binary data (an image, a program), not text: within the first kBinarySampleBytes, a NUL
// and another control byte (not a tab, line end, form feed or escape), in bytes that are not
// UTF-16 as DecodeText reads them (marked, or told by their NUL high bytes). Text padded
// with NULs alone stays text.
inline constexpr std::size_t kBinarySampleBytes = std::size_t{64} << 10;
bool IsBinaryData(std::string_view bytes) noexcept;

// Each byte as its Windows-1252 character; the five undefined bytes map to the C1
// controls of the same value, as Windows does.
std::string Windows1252ToUtf8(std::string_view bytes);

// UTF-16 without its mark; unpaired surrogates and a trailing odd byte become U+FFFD.
std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian);

// Valid UTF-8 in which each maximal invalid subsequence is replaced by U+FFFD.
std::string SanitizeUtf8(std::string_view bytes);

// What one vectorised pass learns about a text: whether it is pure ASCII, and whether some
// LF in it is not preceded by CR.
struct TextShape {
    bool ascii = true;
    bool loneLineFeed = false;
    friend bool operator==(const TextShape&, const TextShape&) = default;
};
TextShape ClassifyText(std::string_view text) noexcept;
TextShape ClassifyTextScalar(std::string_view text) noexcept;  // reference for tests

// Appends text to out with every LF not preceded by CR turned into CR LF.
void AppendWithCrLf(std::string_view text, std::string& out);

// The whole pipeline for a plain-text file. Takes the bytes by value so that a file that
// needs no change is handed back without a copy.
std::string DecodeText(std::string bytes);

// Decodes bytes in a known encoding to UTF-8 (without the line-end rule).
std::string DecodeAs(std::string_view bytes, TextEncoding encoding);

}  // namespace tallistro
