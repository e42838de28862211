/*
 * Turns a file's raw bytes into UTF-8 text in which every LF follows a CR. DecodeText tries a
 * byte-order mark, then unmarked UTF-16, then strict UTF-8, then a mostly-UTF-8 census, and falls
 * back to Windows-1252; each decoded result goes through WithCrLf, which rewrites line ends only
 * when ClassifyText saw a lone LF. The UTF-8 scanners (IsValidUtf8, SanitizeUtf8, CountUtf8) share
 * one loop shape: AsciiPrefix skips plain runs, then ValidSequenceLength or InvalidPrefixLength
 * measures the next non-ASCII sequence. On x86-64 the scans use SSE2, and ClassifyText picks AVX2
 * when the processor reports it, with scalar code finishing every tail.
 */
#include "TextDecoder.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>

#include "Utf8Append.h"

#if defined(__x86_64__) || defined(_M_X64)
#include <immintrin.h>
#define TALLISTRO_SSE2 1
#endif

namespace tallistro {

namespace {

constexpr std::uint32_t kReplacement = 0xFFFD;

// Windows-1252 bytes 0x80..0x9F; the rest of the range equals Latin-1.
constexpr std::array<std::uint16_t, 32> kWindows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Length of the valid UTF-8 sequence at p (0 when invalid), following the Unicode
// table of well-formed byte sequences: no overlongs, no surrogates, nothing past U+10FFFF.
std::size_t ValidSequenceLength(const unsigned char* p, std::size_t left) noexcept {
    const unsigned char b0 = p[0];
    if (b0 < 0x80) {
        return 1;
    }
    // A continuation byte past the end of the input counts as a mismatch, so a sequence cut off at
    // the end is invalid rather than read out of bounds.
    auto cont = [&](std::size_t i, unsigned char lo, unsigned char hi) {
        return i < left && p[i] >= lo && p[i] <= hi;
    };
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        return cont(1, 0x80, 0xBF) ? 2 : 0;
    }
    if (b0 >= 0xE0 && b0 <= 0xEF) {
        // Narrowed second-byte ranges reject overlongs and surrogates, e.g. ED A0 80 fails because
        // A0 exceeds the 9F limit for ED.
        const unsigned char lo = b0 == 0xE0 ? 0xA0 : 0x80;
        const unsigned char hi = b0 == 0xED ? 0x9F : 0xBF;
        return cont(1, lo, hi) && cont(2, 0x80, 0xBF) ? 3 : 0;
    }
    if (b0 >= 0xF0 && b0 <= 0xF4) {
        const unsigned char lo = b0 == 0xF0 ? 0x90 : 0x80;
        const unsigned char hi = b0 == 0xF4 ? 0x8F : 0xBF;
        return cont(1, lo, hi) && cont(2, 0x80, 0xBF) && cont(3, 0x80, 0xBF) ? 4 : 0;
    }
    return 0;
}

// Length of the maximal prefix of an invalid sequence at p (at least 1), so that each
// such prefix becomes one U+FFFD, as the Unicode standard recommends.
std::size_t InvalidPrefixLength(const unsigned char* p, std::size_t left) noexcept {
    const unsigned char b0 = p[0];
    unsigned char lo = 0x80;
    unsigned char hi = 0xBF;
    std::size_t need = 0;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        lo = b0 == 0xE0 ? 0xA0 : 0x80;
        hi = b0 == 0xED ? 0x9F : 0xBF;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        lo = b0 == 0xF0 ? 0x90 : 0x80;
        hi = b0 == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 1;
    }
    std::size_t i = 1;
    // Only a second byte in the lead's narrowed range extends the prefix; e.g. E0 80 returns 1
    // because 80 is below A0, and the 80 is then handled on its own as another invalid byte. E2 82
    // at the end of input returns 2.
    if (i < left && p[i] >= lo && p[i] <= hi) {
        ++i;
        while (i <= need && i < left && p[i] >= 0x80 && p[i] <= 0xBF) {
            ++i;
        }
    }
    return i;
}

// Length of the ASCII prefix of [p, p + n), sixteen bytes at a time where SSE2 exists.
std::size_t AsciiPrefix(const unsigned char* p, std::size_t n) noexcept {
    std::size_t i = 0;
#ifdef TALLISTRO_SSE2
    // The byte mask of each 16-byte block has a bit set for any byte with its high bit set; a
    // non-ASCII block breaks out so the narrower loops below find the exact byte.
    for (; i + 16 <= n; i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        if (_mm_movemask_epi8(block) != 0) {
            break;
        }
    }
#endif
    // Resumes from the last all-ASCII block, so the 8-byte and single-byte loops rescan only the
    // block that held a high byte, plus any tail shorter than 16.
    for (; i + 8 <= n; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, p + i, 8);
        if ((word & 0x8080808080808080ULL) != 0) {
            break;
        }
    }
    while (i < n && p[i] < 0x80) {
        ++i;
    }
    return i;
}

}  // namespace

ByteOrderMark DetectByteOrderMark(std::string_view bytes) noexcept {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    // UTF-16 marks are tested after UTF-8; FF FE and FE FF cannot both match, so the order between
    // them does not matter.
    if (bytes.size() >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
        return {TextEncoding::Utf8, 3};
    }
    if (bytes.size() >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
        return {TextEncoding::Utf16Le, 2};
    }
    if (bytes.size() >= 2 && b[0] == 0xFE && b[1] == 0xFF) {
        return {TextEncoding::Utf16Be, 2};
    }
    return {};
}

bool IsValidUtf8(std::string_view bytes) noexcept {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        i += AsciiPrefix(p + i, n - i);
        if (i == n) {
            break;
        }
        // The byte at i is non-ASCII here because AsciiPrefix stopped on it.
        const std::size_t len = ValidSequenceLength(p + i, n - i);
        if (len == 0) {
            return false;
        }
        i += len;
    }
    return true;
}

std::string SanitizeUtf8(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::string out;
    out.reserve(n);
    std::size_t i = 0;
    while (i < n) {
        // Plain runs are copied in one append instead of byte by byte.
        const std::size_t ascii = AsciiPrefix(p + i, n - i);
        out.append(bytes.data() + i, ascii);
        i += ascii;
        if (i == n) {
            break;
        }
        const std::size_t len = ValidSequenceLength(p + i, n - i);
        if (len != 0) {
            out.append(bytes.data() + i, len);
            i += len;
        } else {
            AppendUtf8(out, static_cast<char32_t>(kReplacement));
            // Skips the whole maximal invalid prefix so it yields one U+FFFD; InvalidPrefixLength
            // is at least 1, so the loop always advances.
            i += InvalidPrefixLength(p + i, n - i);
        }
    }
    return out;
}

std::string Windows1252ToUtf8(std::string_view bytes) {
    std::string out;
    // Every byte from 0x80 upward grows to two or three UTF-8 bytes; the extra eighth is only a
    // reservation guess.
    out.reserve(bytes.size() + bytes.size() / 8);
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out.push_back(c);
        } else if (b < 0xA0) {
            // Bytes 0x80..0x9F index the 32-entry table at b - 0x80; bytes from 0xA0 up are the
            // same code point as Latin-1.
            AppendUtf8(out, static_cast<char32_t>(kWindows1252High[b - 0x80u]));
        } else {
            AppendUtf8(out, static_cast<char32_t>(b));
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    // A trailing odd byte is left out of the unit count and handled after the loop.
    const std::size_t units = bytes.size() / 2;
    auto unit = [&](std::size_t k) -> std::uint32_t {
        const std::uint32_t first = b[2 * k];
        const std::uint32_t second = b[2 * k + 1];
        return bigEndian ? (first << 8) | second : (second << 8) | first;
    };
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t k = 0; k < units; ++k) {
        const std::uint32_t u = unit(k);
        // A high surrogate combines only with a low one in the next unit; otherwise it becomes
        // U+FFFD and the following unit is decoded on its own next pass.
        if (u >= 0xD800 && u <= 0xDBFF && k + 1 < units) {
            const std::uint32_t low = unit(k + 1);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                AppendUtf8(out,
                           static_cast<char32_t>(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00)));
                ++k;
                continue;
            }
        }
        // Lone low surrogates and unpaired high ones cannot be encoded as UTF-8 scalars, so they
        // become U+FFFD.
        AppendUtf8(out, static_cast<char32_t>(u >= 0xD800 && u <= 0xDFFF ? kReplacement : u));
    }
    if (bytes.size() % 2 != 0) {
        AppendUtf8(out, static_cast<char32_t>(kReplacement));
    }
    return out;
}

namespace {

TextShape ClassifyScalar(const char* data, std::size_t from, std::size_t n,
                         TextShape shape) noexcept {
    for (std::size_t i = from; i < n; ++i) {
        const auto c = static_cast<unsigned char>(data[i]);
        shape.ascii = shape.ascii && c < 0x80;
        // Compares with data[i - 1] even when from is 1, which is how the vector loops' tail still
        // sees a CR in the last vector before it.
        shape.loneLineFeed = shape.loneLineFeed || (c == '\n' && (i == 0 || data[i - 1] != '\r'));
    }
    return shape;
}

#ifdef TALLISTRO_SSE2
// Lane k holds byte i + k and, from the second load, byte i + k - 1: a lone LF is an LF lane
// whose earlier byte is not CR. Byte 0 has no earlier byte and is handled by the scalar step.
TextShape ClassifySse2(const char* data, std::size_t n) noexcept {
    // Byte 0 is classified here because the vector loops load data + i - 1 and must start at i =
    // 1.
    TextShape shape = ClassifyScalar(data, 0, std::min<std::size_t>(n, 1), {});
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    __m128i high = _mm_setzero_si128();
    __m128i lone = _mm_setzero_si128();
    std::size_t i = 1;
    for (; i + 16 <= n; i += 16) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        // The load one byte earlier puts each byte's predecessor in the same lane, so one compare
        // pair tests "LF not after CR" for 16 positions.
        const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i - 1));
        high = _mm_or_si128(high, here);
        lone = _mm_or_si128(lone,
                            _mm_andnot_si128(_mm_cmpeq_epi8(before, cr), _mm_cmpeq_epi8(here, lf)));
    }
    // Bytes are OR-ed together across the loop, so a single mask test at the end tells whether any
    // high bit was ever set.
    shape.ascii = shape.ascii && _mm_movemask_epi8(high) == 0;
    shape.loneLineFeed = shape.loneLineFeed || _mm_movemask_epi8(lone) != 0;
    // max(i, 1) keeps the scalar pass from reprocessing byte 0 when n is 0 and the loop never ran.
    return ClassifyScalar(data, std::max<std::size_t>(i, 1), n, shape);
}

__attribute__((target("avx2"))) TextShape ClassifyAvx2(const char* data, std::size_t n) noexcept {
    TextShape shape = ClassifyScalar(data, 0, std::min<std::size_t>(n, 1), {});
    const __m256i lf = _mm256_set1_epi8('\n');
    const __m256i cr = _mm256_set1_epi8('\r');
    __m256i high = _mm256_setzero_si256();
    __m256i lone = _mm256_setzero_si256();
    std::size_t i = 1;
    for (; i + 32 <= n; i += 32) {
        const __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i));
        const __m256i before = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i - 1));
        high = _mm256_or_si256(high, here);
        lone = _mm256_or_si256(
            lone, _mm256_andnot_si256(_mm256_cmpeq_epi8(before, cr), _mm256_cmpeq_epi8(here, lf)));
    }
    shape.ascii = shape.ascii && _mm256_movemask_epi8(high) == 0;
    shape.loneLineFeed = shape.loneLineFeed || _mm256_movemask_epi8(lone) != 0;
    return ClassifyScalar(data, std::max<std::size_t>(i, 1), n, shape);
}
#endif

}  // namespace

TextShape ClassifyText(std::string_view text) noexcept {
#ifdef TALLISTRO_SSE2
    // A function-local static is initialised once, so the CPU feature query runs only on the first
    // call.
    static const bool avx2 = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return avx2 ? ClassifyAvx2(text.data(), text.size()) : ClassifySse2(text.data(), text.size());
#else
    return ClassifyScalar(text.data(), 0, text.size(), {});
#endif
}

TextShape ClassifyTextScalar(std::string_view text) noexcept {
    return ClassifyScalar(text.data(), 0, text.size(), {});
}

void AppendWithCrLf(std::string_view text, std::string& out) {
    const char* p = text.data();
    const char* const end = p + text.size();
    // Seeding with the last byte already in out keeps a CR at the end of out and an LF at the
    // start of text as one line end.
    char previous = out.empty() ? '\0' : out.back();
    while (p < end) {
        const void* lf = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
        const char* stop = lf ? static_cast<const char*>(lf) : end;
        out.append(p, static_cast<std::size_t>(stop - p));
        if (stop == end) {
            break;
        }
        // At the start of a chunk there is no byte in this chunk before the LF, so the previous
        // chunk's last byte, tracked in previous, decides.
        const char before = stop > p ? stop[-1] : previous;
        if (before != '\r') {
            out.push_back('\r');
        }
        out.push_back('\n');
        previous = '\n';
        p = stop + 1;
    }
}

std::string DecodeAs(std::string_view bytes, TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::Utf16Le:
            return Utf16ToUtf8(bytes, false);
        case TextEncoding::Utf16Be:
            return Utf16ToUtf8(bytes, true);
        case TextEncoding::Windows1252:
            return Windows1252ToUtf8(bytes);
        case TextEncoding::Utf8:
            break;
    }
    // Utf8 falls out of the switch so any encoding not listed also ends at SanitizeUtf8.
    return SanitizeUtf8(bytes);
}

namespace {

std::string WithCrLf(std::string text, bool loneLineFeed) {
    // Without a lone LF the string is returned as passed in, which lets DecodeText hand back its
    // moved buffer unchanged.
    if (!loneLineFeed) {
        return text;
    }
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    AppendWithCrLf(text, out);
    return out;
}

}  // namespace

Utf8Census CountUtf8(std::string_view bytes) noexcept {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    Utf8Census census;
    std::size_t i = 0;
    while (i < n) {
        i += AsciiPrefix(p + i, n - i);
        if (i == n) {
            break;
        }
        const std::size_t len = ValidSequenceLength(p + i, n - i);
        if (len != 0) {
            // Only valid multi-byte sequences count; ASCII bytes are skipped by AsciiPrefix and
            // appear in no field.
            ++census.sequences;
            census.nonAscii += len;
            i += len;
        } else {
            const std::size_t bad = InvalidPrefixLength(p + i, n - i);
            census.invalid += bad;
            census.nonAscii += bad;
            i += bad;
        }
    }
    return census;
}

bool IsMostlyUtf8(const Utf8Census& census) noexcept {
    // Needs at least one valid sequence and invalid bytes under 1 % of non-ASCII bytes, e.g. 4 of
    // 500 passes (400 < 500) while 5 of 500 fails.
    return census.sequences > 0 && census.invalid * 100 < census.nonAscii;
}

std::optional<TextEncoding> DetectUnmarkedUtf16(std::string_view bytes) noexcept {
    // The sample is rounded down to whole units, e.g. 7 bytes become 6.
    const std::size_t sample =
        std::min<std::size_t>(bytes.size(), kUtf16SampleBytes) & ~std::size_t{1};
    // Fewer than two units, or no NUL at all, cannot be judged as UTF-16.
    if (sample < 4 || std::memchr(bytes.data(), '\0', sample) == nullptr) {
        return std::nullopt;
    }
    std::size_t evenNul = 0;
    std::size_t oddNul = 0;
    for (std::size_t i = 0; i < sample; i += 2) {
        // ASCII text in UTF-16 LE puts its zero high byte at odd offsets, BE at even ones.
        evenNul += bytes[i] == '\0' ? 1u : 0u;
        oddNul += bytes[i + 1] == '\0' ? 1u : 0u;
    }
    const std::size_t units = sample / 2;
    // Latin text has a NUL high byte in nearly every unit; a few letters beyond U+00FF
    // (a euro sign, a curly quote) must not hide it.
    const auto nearlyAll = [units](std::size_t count) { return count * 10 >= units * 9; };
    const auto few = [units](std::size_t count) { return count * 10 <= units; };
    // E.g. with 100 units, LE needs at least 90 NULs at odd offsets and at most 10 at even ones.
    if (nearlyAll(oddNul) && few(evenNul)) {
        return TextEncoding::Utf16Le;
    }
    if (nearlyAll(evenNul) && few(oddNul)) {
        return TextEncoding::Utf16Be;
    }
    return std::nullopt;
}

bool IsBinaryData(std::string_view bytes) noexcept {
    const std::string_view sample = bytes.substr(0, std::min(bytes.size(), kBinarySampleBytes));
    if (sample.find('\0') == std::string_view::npos) {
        return false;
    }
    const ByteOrderMark mark = DetectByteOrderMark(bytes);
    // Marked UTF-16 and unmarked UTF-16 are expected to hold NULs, so they are never called
    // binary; a UTF-8 mark gives no such exemption.
    if (mark.length != 0 ? mark.encoding != TextEncoding::Utf8
                         : DetectUnmarkedUtf16(bytes).has_value()) {
        return false;
    }
    // Text padded with NULs (a log written into a file made at its full size, the hole of a
    // sparse file) holds no other control byte; every binary format's headers do (lengths,
    // counts and flags are small numbers). Tab, line ends, form feed and escape are text.
    return std::any_of(sample.begin(), sample.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte != 0 && byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\v' &&
               byte != '\f' && byte != '\r' && byte != 0x1B;
    });
}

std::string DecodeText(std::string bytes) {
    const ByteOrderMark mark = DetectByteOrderMark(bytes);
    std::optional<TextEncoding> known;
    std::size_t skip = 0;
    // A mark fixes the encoding and its bytes are dropped; without one, unmarked UTF-16 is the
    // only other encoding decided before the byte checks.
    if (mark.length != 0) {
        known = mark.encoding;
        skip = mark.length;
    } else {
        known = DetectUnmarkedUtf16(bytes);
    }
    if (known) {
        // The line-end scan runs on the decoded UTF-8, since a UTF-16 LF is two bytes.
        std::string decoded = DecodeAs(std::string_view(bytes).substr(skip), *known);
        const bool loneLineFeed = ClassifyText(decoded).loneLineFeed;
        return WithCrLf(std::move(decoded), loneLineFeed);
    }
    // One pass answers both questions for the common case; valid UTF-8 with CR LF line ends
    // keeps the caller's buffer as it is. Windows-1252 maps LF and CR to themselves.
    const TextShape shape = ClassifyText(bytes);
    // ASCII is valid UTF-8, so the shape check saves the full validation for pure ASCII files.
    if (shape.ascii || IsValidUtf8(bytes)) {
        return WithCrLf(std::move(bytes), shape.loneLineFeed);
    }
    // UTF-8 with a few stray bytes (a file cut and pasted together) keeps its letters.
    if (IsMostlyUtf8(CountUtf8(bytes))) {
        // The shape of the raw bytes still holds here because sanitising leaves CR and LF bytes
        // where they were.
        return WithCrLf(SanitizeUtf8(bytes), shape.loneLineFeed);
    }
    // Windows-1252 is the fallback for every byte string, since each byte maps to a character.
    return WithCrLf(Windows1252ToUtf8(bytes), shape.loneLineFeed);
}

}  // namespace tallistro
