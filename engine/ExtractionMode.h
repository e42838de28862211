#pragma once
// The ten extraction modes. A mode is known to the user by its caption and fixes how many
// lines above and below each state line its blocks take; the first mode in list order
// takes both counts from the user.
//
// Invariant: kExtractionModes is in the order of the mode pick list, so a mode's index
// in it is its list index.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tallistro {

// Lines taken around a state line. Counts below 1 mean none; any int32 value is valid.
struct BlockWindow {
    std::int32_t above = 0;
    std::int32_t below = 0;
    friend bool operator==(const BlockWindow&, const BlockWindow&) = default;
};

struct ExtractionMode {
    std::string_view caption;
    BlockWindow window;       // unused for the user-counted mode
    bool userCounts = false;  // true: above = X, below = Y from the user
};

inline constexpr std::string_view kCaptionXAboveYBelow =
    "Extract state abbreviation line and X line(s) above and Y line(s) below";

inline constexpr std::array<ExtractionMode, 10> kExtractionModes = {{
    {kCaptionXAboveYBelow, {0, 0}, true},
    {"Extract entire line which contains state abbreviation", {0, 0}},
    {"Extract state abbreviation line and 1 line above", {1, 0}},
    {"Extract state abbreviation line and 2 lines above", {2, 0}},
    {"Extract state abbreviation line and 3 lines above", {3, 0}},
    {"Extract state abbreviation line and 1 line below", {0, 1}},
    {"Extract state abbreviation line and 2 lines below", {0, 2}},
    {"Extract state abbreviation line and 3 lines below", {0, 3}},
    {"Extract state abbreviation line and 3 lines above and 1 line below", {3, 1}},
    {"Extract state abbreviation line and 1 line above and 1 line below", {1, 1}},
}};

// The mode whose caption equals the text exactly, if any.
std::optional<ExtractionMode> FindModeByCaption(std::string_view caption);

// The window a mode uses, given the user's counts for the user-counted mode.
BlockWindow WindowFor(const ExtractionMode& mode, std::int32_t x, std::int32_t y);

}  // namespace tallistro
