/*
 * Finds the first four-byte window made of a space, two capitals that the given table marks as a
 * code, and a space. The scalar loop tests one window at a time. On x86-64, the SSE2 and AVX2
 * loops test 16 or 32 window starts per step, confirm candidates against the table in address
 * order, and hand the tail to the next narrower version. FindStateCode picks the widest version
 * once, on its first call.
 */
#include "StateCodeScan.h"

#include "StateCodes.h"

#if defined(__x86_64__) || defined(_M_X64)
#define TALLISTRO_X86 1
#include <immintrin.h>
#endif

namespace tallistro {

const char* FindStateCodeScalar(const char* begin, const char* end,
                                const StateCodeTable& table) noexcept {
    if (end - begin < 4) {
        return end;
    }
    // p < end - 3 means p + 3 < end, so a window's closing space always lies inside the range;
    // with exactly four bytes only p == begin is tested.
    const char* const last = end - 3;  // last possible window start (exclusive bound)
    for (const char* p = begin; p < last; ++p) {
        if (p[0] == ' ' && p[3] == ' ' &&
            IsStateCodePair(static_cast<unsigned char>(p[1]), static_cast<unsigned char>(p[2]),
                            table)) {
            return p;
        }
    }
    return end;
}

#ifdef TALLISTRO_X86
namespace {

// Confirms candidate windows from a bit mask (bit k = window at base + k) against the table.
inline const char* ConfirmCandidates(const char* base, unsigned mask,
                                     const StateCodeTable& table) noexcept {
    // Bits are taken lowest first, so the earliest confirmed window in the block wins; mask &=
    // mask - 1 drops the bit just tried.
    while (mask != 0) {
        const int bit = __builtin_ctz(mask);
        const char* p = base + bit;
        if (IsStateCodePair(static_cast<unsigned char>(p[1]), static_cast<unsigned char>(p[2]),
                            table)) {
            return p;
        }
        mask &= mask - 1;
    }
    return nullptr;
}

// Byte lanes that are 'A'..'Z': subtract 'A' with wrap-around, then unsigned compare < 26
// done as min(x, 25) == x.
const char* FindStateCodeSse2(const char* begin, const char* end,
                              const StateCodeTable& table) noexcept {
    const char* p = begin;
    // Each step reads p[0..15] and p[3..18], which is 19 bytes, so shorter ranges go straight to
    // the scalar loop.
    if (end - begin >= 19) {
        const __m128i space = _mm_set1_epi8(' ');
        const __m128i upperA = _mm_set1_epi8('A');
        const __m128i span = _mm_set1_epi8(25);
        const char* const stop = end - 19;  // p[0..18] must be readable
        for (; p <= stop; p += 16) {
            const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const __m128i b3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 3));
            const __m128i spaces =
                _mm_and_si128(_mm_cmpeq_epi8(b0, space), _mm_cmpeq_epi8(b3, space));
            unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(spaces));
            if (mask == 0) {
                continue;
            }
            const __m128i b1 =
                _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1)), upperA);
            const __m128i b2 =
                _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 2)), upperA);
            // After subtracting 'A', the bytes 'A'..'Z' are 0..25 and any other byte wraps to 26
            // or more: 'a' becomes 32, min(32, 25) = 25 != 32, so that lane is dropped.
            const __m128i up1 = _mm_cmpeq_epi8(_mm_min_epu8(b1, span), b1);
            const __m128i up2 = _mm_cmpeq_epi8(_mm_min_epu8(b2, span), b2);
            mask &= static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(up1, up2)));
            if (const char* hit = ConfirmCandidates(p, mask, table)) {
                return hit;
            }
        }
    }
    // Every start before p has been tested, so the scalar loop only covers the fewer than 19 bytes
    // left.
    return FindStateCodeScalar(p, end, table);
}

// The target attribute alone enables AVX2 here, so this function is reached only through
// ChooseScan's processor check; each step reads 35 bytes.
__attribute__((target("avx2"))) const char* FindStateCodeAvx2(
    const char* begin, const char* end, const StateCodeTable& table) noexcept {
    const char* p = begin;
    if (end - begin >= 35) {
        const __m256i space = _mm256_set1_epi8(' ');
        const __m256i upperA = _mm256_set1_epi8('A');
        const __m256i span = _mm256_set1_epi8(25);
        const char* const stop = end - 35;  // p[0..34] must be readable
        for (; p <= stop; p += 32) {
            const __m256i b0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
            const __m256i b3 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 3));
            const __m256i spaces =
                _mm256_and_si256(_mm256_cmpeq_epi8(b0, space), _mm256_cmpeq_epi8(b3, space));
            unsigned mask = static_cast<unsigned>(_mm256_movemask_epi8(spaces));
            if (mask == 0) {
                continue;
            }
            const __m256i b1 = _mm256_sub_epi8(
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 1)), upperA);
            const __m256i b2 = _mm256_sub_epi8(
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 2)), upperA);
            const __m256i up1 = _mm256_cmpeq_epi8(_mm256_min_epu8(b1, span), b1);
            const __m256i up2 = _mm256_cmpeq_epi8(_mm256_min_epu8(b2, span), b2);
            mask &= static_cast<unsigned>(_mm256_movemask_epi8(_mm256_and_si256(up1, up2)));
            if (const char* hit = ConfirmCandidates(p, mask, table)) {
                return hit;
            }
        }
    }
    // SSE2 may take one more 16-byte step over this tail before its own scalar tail.
    return FindStateCodeSse2(p, end, table);
}

using ScanFunction = const char* (*)(const char*, const char*, const StateCodeTable&) noexcept;

ScanFunction ChooseScan() noexcept {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") ? &FindStateCodeAvx2 : &FindStateCodeSse2;
}

}  // namespace

const char* FindStateCode(const char* begin, const char* end,
                          const StateCodeTable& table) noexcept {
    // The static is initialised once, thread-safely, so the processor check is not repeated for
    // each scan.
    static const ScanFunction scan = ChooseScan();
    return scan(begin, end, table);
}

#else

const char* FindStateCode(const char* begin, const char* end,
                          const StateCodeTable& table) noexcept {
    return FindStateCodeScalar(begin, end, table);
}

#endif

bool IsStateLine(std::string_view line) noexcept {
    const char* end = line.data() + line.size();
    // The default table is used, so military codes never count here.
    return FindStateCode(line.data(), end) != end;
}

}  // namespace tallistro
