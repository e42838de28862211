#include "LineBreaks.h"

#if defined(__x86_64__)
#define TALLISTRO_COUNT_X86 1
#include <immintrin.h>
#endif

namespace tallistro {

namespace {

// From index i (t[i - 1] readable) to to, one byte at a time.
std::uint64_t CountLineBreaksScalar(const char* t, std::size_t i, std::size_t to) noexcept {
    std::uint64_t count = 0;
    for (; i < to; ++i) {
        count += static_cast<std::uint64_t>(t[i] == '\n' && t[i - 1] == '\r');
    }
    return count;
}

#ifdef TALLISTRO_COUNT_X86
// A pair is an LF whose previous byte is CR. Each pair adds one to its byte lane
// (subtracting the all-ones mask), for at most 255 rounds so no lane wraps; then the lanes
// are summed.
__attribute__((target("avx2"))) std::uint64_t CountLineBreaksAvx2(const char* t, std::size_t i,
                                                                  std::size_t to) noexcept {
    const __m256i cr = _mm256_set1_epi8('\r');
    const __m256i lf = _mm256_set1_epi8('\n');
    std::uint64_t count = 0;
    while (to >= i && to - i >= 32) {
        __m256i lanes = _mm256_setzero_si256();
        for (int round = 0; round < 255 && to - i >= 32; ++round, i += 32) {
            const __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t + i));
            const __m256i before = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t + i - 1));
            lanes = _mm256_sub_epi8(lanes, _mm256_and_si256(_mm256_cmpeq_epi8(here, lf),
                                                            _mm256_cmpeq_epi8(before, cr)));
        }
        const __m256i sums = _mm256_sad_epu8(lanes, _mm256_setzero_si256());
        count += static_cast<std::uint64_t>(_mm256_extract_epi64(sums, 0)) +
                 static_cast<std::uint64_t>(_mm256_extract_epi64(sums, 1)) +
                 static_cast<std::uint64_t>(_mm256_extract_epi64(sums, 2)) +
                 static_cast<std::uint64_t>(_mm256_extract_epi64(sums, 3));
    }
    return count + CountLineBreaksScalar(t, i, to);
}

using CountFunction = std::uint64_t (*)(const char*, std::size_t, std::size_t) noexcept;

CountFunction ChooseCount() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") ? &CountLineBreaksAvx2 : &CountLineBreaksScalar;
}
#endif

}  // namespace

std::uint64_t CountLineBreaks(std::string_view text, std::size_t from, std::size_t to) noexcept {
    const std::size_t i = from == 0 ? 1 : from;  // a possible LF; t[i - 1] is readable
#ifdef TALLISTRO_COUNT_X86
    static const CountFunction count = ChooseCount();
    return count(text.data(), i, to);
#else
    return CountLineBreaksScalar(text.data(), i, to);
#endif
}

}  // namespace tallistro
