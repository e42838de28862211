#pragma once
// Which states and territories the Postal Service assigns each 3-digit ZIP prefix to.
//
// One compile-time table of 1000 entries, a bit per code (the 58 codes, then AA, AE, AP),
// built from the public prefix ranges in ZipPrefixes.cpp. A few prefixes serve several
// codes (063 CT/NY, 205 DC/MD/VA, 739 OK/TX, 834 ID/WY, 967 HI/AS, 969 GU/MP/FM/MH);
// a ZIP matches every code its prefix serves. Gaps inside a state's run of prefixes (the
// few numbers never handed out) count as that state's: the table exists to catch a ZIP
// that belongs to another state, never to reject a real address.

#include <string_view>

namespace tallistro {

// True when the first three bytes of zip are digits and a prefix the code is assigned.
// code is the two capitals (no spaces); an unknown code matches nothing.
bool ZipPrefixMatchesCode(std::string_view code, std::string_view zip) noexcept;

}  // namespace tallistro
