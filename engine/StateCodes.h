#pragma once
// The postal codes that make a line a state line.
//
// Invariant: every entry is exactly four bytes, a space, two ASCII capitals and a space.
// The 26x26 table answers "is AB a code" for the scanners in one load; it is built
// from the list at compile time so the two can never disagree.

#include <array>
#include <cstdint>
#include <string_view>

namespace tallistro {

inline constexpr std::array<std::string_view, 58> StateCodes = {
    " AL ", " AK ", " AS ", " AZ ", " AR ", " CA ", " CO ", " CT ", " DE ", " DC ", " FM ", " FL ",
    " GA ", " GU ", " HI ", " ID ", " IL ", " IN ", " IA ", " KS ", " KY ", " LA ", " ME ", " MH ",
    " MD ", " MA ", " MI ", " MN ", " MS ", " MO ", " MT ", " NE ", " NV ", " NH ", " NJ ", " NM ",
    " NY ", " NC ", " ND ", " MP ", " OH ", " OK ", " OR ", " PA ", " PR ", " RI ", " SC ", " SD ",
    " TN ", " TX ", " UT ", " VT ", " VI ", " VA ", " WA ", " WV ", " WI ", " WY ",
};

// The overseas military "states" of APO/FPO/DPO addresses. They count as codes only when
// the user asks for them, so the 58 codes above stay the rule by default.
inline constexpr std::array<std::string_view, 3> MilitaryCodes = {" AA ", " AE ", " AP "};

// Row = first letter - 'A', column = second letter - 'A'.
using StateCodeTable = std::array<std::array<bool, 26>, 26>;

inline constexpr StateCodeTable MakeStateCodeTable(bool withMilitary) {
    StateCodeTable table{};
    for (std::string_view code : StateCodes) {
        table[static_cast<std::size_t>(code[1] - 'A')][static_cast<std::size_t>(code[2] - 'A')] =
            true;
    }
    if (withMilitary) {
        for (std::string_view code : MilitaryCodes) {
            table[static_cast<std::size_t>(code[1] - 'A')]
                 [static_cast<std::size_t>(code[2] - 'A')] = true;
        }
    }
    return table;
}

inline constexpr StateCodeTable kStateCodeTable = MakeStateCodeTable(false);
inline constexpr StateCodeTable kStateAndMilitaryCodeTable = MakeStateCodeTable(true);

inline constexpr const StateCodeTable& CodeTableFor(bool withMilitary) {
    return withMilitary ? kStateAndMilitaryCodeTable : kStateCodeTable;
}

// True when the two bytes are capitals forming one of the table's codes.
inline constexpr bool IsStateCodePair(unsigned char first, unsigned char second,
                                      const StateCodeTable& table = kStateCodeTable) {
    const unsigned row = first - unsigned{'A'};
    const unsigned column = second - unsigned{'A'};
    return row < 26 && column < 26 && table[row][column];
}

}  // namespace tallistro
