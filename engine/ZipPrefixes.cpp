/*
 * Builds at compile time a 1000-entry table that gives each 3-digit ZIP prefix a 64-bit mask of
 * the codes assigned to it, and answers at run time whether a ZIP's prefix carries a given code's
 * bit. CodeIndex numbers the codes, StateCodes first and then MilitaryCodes, and MakePrefixTable
 * sets each range's bit on every prefix in that range, so overlapping ranges leave several bits on
 * one prefix. A second table maps every pair of capitals to its bit, so a check costs two array
 * reads. An unknown code in the ranges, or a code with no prefix, stops the build.
 */
#include "ZipPrefixes.h"

#include <array>
#include <cstdint>

#include "StateCodes.h"

namespace tallistro {

namespace {

// Both ends are included: {10, 27, "MA"} sets MA's bit on prefixes 10 through 27, which are the
// ZIPs starting 010 to 027.
struct PrefixRange {
    int first;
    int last;
    std::string_view code;
};

// The public 3-digit prefix ranges, in prefix order. Palau (969 too) has no code of its own
// among the 58, so it has no entry.
constexpr PrefixRange kPrefixRanges[] = {
    {5, 5, "NY"},     {6, 7, "PR"},     {8, 8, "VI"},     {9, 9, "PR"},     {10, 27, "MA"},
    {28, 29, "RI"},   {30, 38, "NH"},   {39, 49, "ME"},   {50, 54, "VT"},   {55, 55, "MA"},
    {56, 59, "VT"},   {60, 69, "CT"},   {63, 63, "NY"},   {70, 89, "NJ"},   {90, 98, "AE"},
    {100, 149, "NY"}, {150, 196, "PA"}, {197, 199, "DE"}, {200, 200, "DC"}, {201, 201, "VA"},
    {202, 205, "DC"}, {205, 205, "MD"}, {205, 205, "VA"}, {206, 219, "MD"}, {220, 246, "VA"},
    {247, 268, "WV"}, {270, 289, "NC"}, {290, 299, "SC"}, {300, 319, "GA"}, {320, 339, "FL"},
    {340, 340, "AA"}, {341, 349, "FL"}, {350, 369, "AL"}, {370, 385, "TN"}, {386, 397, "MS"},
    {398, 399, "GA"}, {400, 427, "KY"}, {430, 459, "OH"}, {460, 479, "IN"}, {480, 499, "MI"},
    {500, 528, "IA"}, {530, 549, "WI"}, {550, 567, "MN"}, {569, 569, "DC"}, {570, 577, "SD"},
    {580, 588, "ND"}, {590, 599, "MT"}, {600, 629, "IL"}, {630, 658, "MO"}, {660, 679, "KS"},
    {680, 693, "NE"}, {700, 715, "LA"}, {716, 729, "AR"}, {730, 732, "OK"}, {733, 733, "TX"},
    {734, 749, "OK"}, {739, 739, "TX"}, {750, 799, "TX"}, {800, 816, "CO"}, {820, 831, "WY"},
    {832, 838, "ID"}, {834, 834, "WY"}, {840, 847, "UT"}, {850, 865, "AZ"}, {870, 884, "NM"},
    {885, 885, "TX"}, {889, 898, "NV"}, {900, 961, "CA"}, {962, 966, "AP"}, {967, 968, "HI"},
    {967, 967, "AS"}, {969, 969, "GU"}, {969, 969, "MP"}, {969, 969, "FM"}, {969, 969, "MH"},
    {970, 979, "OR"}, {980, 994, "WA"}, {995, 999, "AK"},
};

// Also serves as the "unknown code" value, and it must fit in the uint8_t entries of
// kCodeIndexTable, which the bound of 64 ensures.
constexpr std::size_t kCodeCount = StateCodes.size() + MilitaryCodes.size();
static_assert(kCodeCount <= 64, "one bit per code in a 64-bit mask");

// The code's bit position, or kCodeCount for an unknown code.
constexpr std::size_t CodeIndex(std::string_view code) {
    for (std::size_t i = 0; i < StateCodes.size(); ++i) {
        // Compares the entry's characters 1 and 2 with the code, so the bit order follows the
        // order of the lists.
        if (StateCodes[i].substr(1, 2) == code) {
            return i;
        }
    }
    for (std::size_t i = 0; i < MilitaryCodes.size(); ++i) {
        if (MilitaryCodes[i].substr(1, 2) == code) {
            return StateCodes.size() + i;
        }
    }
    return kCodeCount;
}

using PrefixTable = std::array<std::uint64_t, 1000>;

constexpr PrefixTable MakePrefixTable() {
    PrefixTable table{};
    for (const PrefixRange& range : kPrefixRanges) {
        const std::size_t bit = CodeIndex(range.code);
        if (bit == kCodeCount) {
            throw "unknown code in the prefix ranges";  // stops the compile
        }
        for (int prefix = range.first; prefix <= range.last; ++prefix) {
            // The bits are OR-ed rather than assigned, so a prefix that lies in two ranges keeps
            // both bits: 63 lies in CT's 60 to 69 and in NY's own range.
            table[static_cast<std::size_t>(prefix)] |= std::uint64_t{1} << bit;
        }
    }
    return table;
}

constexpr PrefixTable kPrefixTable = MakePrefixTable();

// CodeIndex for every pair of capitals, so a record's check is two lookups.
using CodeIndexTable = std::array<std::uint8_t, std::size_t{26} * 26>;

// Only for two capitals A-Z, so both differences are small and non-negative.
constexpr std::size_t CapitalsIndex(std::string_view code) {
    // For "NY": 'N' - 'A' is 13 and 'Y' - 'A' is 24, so the index is 13 * 26 + 24 = 362.
    const auto first = static_cast<std::size_t>(code[0] - 'A');
    const auto second = static_cast<std::size_t>(code[1] - 'A');
    return first * 26 + second;
}

// Filled from the codes rather than by looking up every pair: a constant evaluation has a
// step limit (clang's is the stricter), and 676 searches of the code list exceed it.
constexpr CodeIndexTable MakeCodeIndexTable() {
    CodeIndexTable table{};
    for (std::uint8_t& index : table) {
        // Every pair starts out unknown, so only the listed codes get a real bit.
        index = static_cast<std::uint8_t>(kCodeCount);
    }
    for (std::size_t i = 0; i < StateCodes.size(); ++i) {
        table[CapitalsIndex(StateCodes[i].substr(1, 2))] = static_cast<std::uint8_t>(i);
    }
    for (std::size_t i = 0; i < MilitaryCodes.size(); ++i) {
        table[CapitalsIndex(MilitaryCodes[i].substr(1, 2))] =
            static_cast<std::uint8_t>(StateCodes.size() + i);
    }
    return table;
}

constexpr CodeIndexTable kCodeIndexTable = MakeCodeIndexTable();

std::size_t CodeIndexOfCapitals(std::string_view code) {
    // CapitalsIndex needs two capitals, so "ny" or "N1" count as unknown here instead of indexing
    // outside the table; the caller has already checked that the code is two bytes long.
    if (code[0] < 'A' || code[0] > 'Z' || code[1] < 'A' || code[1] > 'Z') {
        return kCodeCount;
    }
    return kCodeIndexTable[CapitalsIndex(code)];
}

constexpr bool EveryCodeHasAPrefix() {
    for (std::size_t bit = 0; bit < kCodeCount; ++bit) {
        bool found = false;
        for (std::uint64_t mask : kPrefixTable) {
            found = found || (mask >> bit & 1u) != 0;
        }
        if (!found) {
            return false;
        }
    }
    return true;
}
static_assert(EveryCodeHasAPrefix(), "every code, territories and military included, has prefixes");

constexpr bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

bool ZipPrefixMatchesCode(std::string_view code, std::string_view zip) noexcept {
    // Only the first three bytes are read, so "12345", "12345-6789" and even "123" all give the
    // same answer.
    if (code.size() != 2 || zip.size() < 3 || !IsDigit(zip[0]) || !IsDigit(zip[1]) ||
        !IsDigit(zip[2])) {
        return false;
    }
    const std::size_t bit = CodeIndexOfCapitals(code);
    if (bit == kCodeCount) {
        return false;
    }
    const auto digit = [](char c) { return static_cast<std::size_t>(c - '0'); };  // checked above
    // For "06390" the prefix is 0 * 100 + 6 * 10 + 3 = 63, whose mask holds both the CT bit and
    // the NY bit.
    const std::size_t prefix = digit(zip[0]) * 100 + digit(zip[1]) * 10 + digit(zip[2]);
    return (kPrefixTable[prefix] >> bit & 1u) != 0;
}

}  // namespace tallistro
