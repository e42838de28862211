#pragma once
// The hot loop: find the next " XY " window whose letters form a state code.
//
// A window is made of spaces and capitals only, so it can never span a line break:
// one scan over a whole text finds every candidate, and the caller locates the line
// around each hit afterwards. The scan is vectorised (AVX2 when the processor has it,
// SSE2 otherwise on x86-64, plain bytes elsewhere); every variant returns the same
// position, which the tests check against the byte-by-byte version.

#include <cstddef>
#include <string_view>

#include "StateCodes.h"

namespace tallistro {

// Returns the position of the leading space of the first code window that lies wholly
// inside [begin, end), or end when there is none. The table says which letter pairs are
// codes (the 58 codes, or those and the military ones).
const char* FindStateCode(const char* begin, const char* end, const StateCodeTable& table) noexcept;
inline const char* FindStateCode(const char* begin, const char* end) noexcept {
    return FindStateCode(begin, end, kStateCodeTable);
}

// True when one of the codes, with its two spaces, occurs anywhere in the line.
bool IsStateLine(std::string_view line) noexcept;

// The reference version, one window at a time; exposed for tests and benchmarks.
const char* FindStateCodeScalar(const char* begin, const char* end,
                                const StateCodeTable& table) noexcept;
inline const char* FindStateCodeScalar(const char* begin, const char* end) noexcept {
    return FindStateCodeScalar(begin, end, kStateCodeTable);
}

}  // namespace tallistro
