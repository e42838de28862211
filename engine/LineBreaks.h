#pragma once
// Line boundaries in a text whose lines are separated by CR LF only.
//
// A lone CR or a lone LF is part of its line. These helpers are the one place that
// knows this rule; the block-list modes and the row scanner both use them.

#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__) && defined(__x86_64__)
#define TALLISTRO_COUNT_SSE2 1
#include <emmintrin.h>
#endif

namespace tallistro {

// The CR of the first CR LF pair that starts at or after from, or end.
inline const char* FindCrLf(const char* from, const char* end) noexcept {
    if (end - from < 2) {
        return end;
    }
    const char* p = from + 1;  // a pair's LF is at least one byte after from
    while (p < end) {
        const void* lf = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
        if (lf == nullptr) {
            return end;
        }
        const char* q = static_cast<const char*>(lf);
        if (q[-1] == '\r') {
            return q - 1;
        }
        p = q + 1;
    }
    return end;
}

// The start of the line that holds position pos - 1 (pos > lo), or of the line starting at
// pos: the byte after the last CR LF pair lying wholly inside [lo, pos), or lo.
inline const char* FindLineStart(const char* lo, const char* pos) noexcept {
    const char* p = pos;
    while (p - lo >= 2) {
        const void* lf = memrchr(lo + 1, '\n', static_cast<std::size_t>(p - (lo + 1)));
        if (lf == nullptr) {
            return lo;
        }
        const char* q = static_cast<const char*>(lf);
        if (q[-1] == '\r') {
            return q + 1;
        }
        p = q;
    }
    return lo;
}

// CR LF pairs in text[from, to); from is a line start, so no pair straddles it. Block
// records count the lines between state lines with this, so it is one pass of 16-byte
// compares: a pair is an LF whose previous byte is CR.
inline std::uint64_t CountLineBreaks(std::string_view text, std::size_t from,
                                     std::size_t to) noexcept {
    const char* const t = text.data();
    std::size_t i = from == 0 ? 1 : from;  // the index of a possible LF; t[i - 1] is readable
    std::uint64_t count = 0;
#ifdef TALLISTRO_COUNT_SSE2
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    while (to >= i && to - i >= 16) {
        // Each pair adds one to its byte lane (subtracting the all-ones mask), for at most
        // 255 rounds so no lane wraps; then the lanes are summed.
        __m128i lanes = _mm_setzero_si128();
        for (int round = 0; round < 255 && to - i >= 16; ++round, i += 16) {
            const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i));
            const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i - 1));
            lanes = _mm_sub_epi8(
                lanes, _mm_and_si128(_mm_cmpeq_epi8(here, lf), _mm_cmpeq_epi8(before, cr)));
        }
        const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
        count += static_cast<std::uint64_t>(_mm_cvtsi128_si64(sums)) +
                 static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
    }
#endif
    for (; i < to; ++i) {
        count += static_cast<std::uint64_t>(t[i] == '\n' && t[i - 1] == '\r');
    }
    return count;
}

}  // namespace tallistro
