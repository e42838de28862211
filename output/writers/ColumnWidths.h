#pragma once
// The width of each column in characters: the longest text of the column over all rows,
// checked or not, and its header when the output shows headers. stopped is asked every few
// thousand rows; once it answers true the measurement ends early (its result is then unused).

#include <algorithm>
#include <functional>
#include <vector>

#include "ListSource.h"

namespace tallistro {

inline std::vector<std::size_t> MeasureColumnWidths(const ListSource& list, bool withHeaders,
                                                    const std::function<bool()>& stopped) {
    std::vector<std::size_t> widths;
    for (int k = 0; k < list.ColumnCount(); ++k) {
        std::size_t width = withHeaders ? CharacterCount(list.HeaderText(k)) : 0;
        for (std::size_t r = 0; r < list.RowCount(); ++r) {
            if ((r & 0xFFF) == 0 && stopped && stopped()) {
                return widths;
            }
            width = std::max(width, CharacterCount(list.CellText(r, k)));
        }
        widths.push_back(width);
    }
    return widths;
}

}  // namespace tallistro
