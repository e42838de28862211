/*
 * Modes are looked up by exact caption in list order.
 */
#include "ExtractionMode.h"

namespace tallistro {

std::optional<ExtractionMode> FindModeByCaption(std::string_view caption) {
    for (const ExtractionMode& mode : kExtractionModes) {
        if (mode.caption == caption) {
            return mode;
        }
    }
    return std::nullopt;
}

// Only the user-counted mode reads x and y; every other mode returns its fixed window.
BlockWindow WindowFor(const ExtractionMode& mode, std::int32_t x, std::int32_t y) {
    return mode.userCounts ? BlockWindow{x, y} : mode.window;
}

}  // namespace tallistro
