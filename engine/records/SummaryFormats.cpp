/*
 * Prints a RunSummary in two ways. SummaryText writes count lines whose noun agrees with the
 * count, then a blank line, then a table built by AppendRow, either aligned or tab-separated.
 * SummaryJson builds one JSON object whose top level and per-place objects share AppendFigures.
 * Both walk places in index order and skip places without blocks.
 */
#include "SummaryFormats.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace tallistro {

namespace {

// Picks the noun by the count alone: 1 gives "1 file read", while 0 and 2 give "0 files read" and
// "2 files read".
void AppendCountLine(std::string& out, std::uint64_t count, std::string_view one,
                     std::string_view many) {
    out.append(std::to_string(count)).push_back(' ');
    out.append(count == 1 ? one : many).push_back('\n');
}

void AppendRow(std::string& out, const std::array<std::string, 4>& cells, SummaryColumns columns) {
    // In aligned mode the state column is padded on the right to 5 bytes, and each number is
    // right-aligned in 10.
    constexpr std::array<std::size_t, 4> kWidths = {5, 10, 10, 10};
    for (std::size_t column = 0; column < cells.size(); ++column) {
        const std::string& cell = cells[column];
        if (columns == SummaryColumns::Tabs) {
            out.append(column == 0 ? "" : "\t").append(cell);
        } else if (column == 0) {
            out.append(cell).append(kWidths[0] - std::min(kWidths[0], cell.size()), ' ');
        } else {  // numbers to the right
            // At least one space always goes before a number: a 9-digit cell gets 10 - 9 = 1, and
            // a 12-digit cell also gets 1, so columns never touch.
            out.append(kWidths[column] - std::min(kWidths[column] - 1, cell.size()), ' ')
                .append(cell);
        }
    }
    out.push_back('\n');
}

void AppendFigures(std::string& out, const BlockFigures& figures) {
    // Writes the three members without braces. At the top level they follow the "files" object;
    // for a place the caller wraps them in that place's braces.
    out.append("\"blocks\":").append(std::to_string(figures.blocks));
    out.append(",\"distinct\":").append(std::to_string(figures.distinct));
    out.append(",\"matching\":").append(std::to_string(figures.matching));
}

}  // namespace

std::string SummaryText(const RunSummary& summary, SummaryColumns columns) {
    std::string out;
    const FileCounts& files = summary.files();
    AppendCountLine(out, files.read, "file read", "files read");
    AppendCountLine(out, files.withNotes, "file read with notes", "files read with notes");
    AppendCountLine(out, files.failed, "file failed", "files failed");
    AppendCountLine(out, files.skipped, "file skipped (binary)", "files skipped (binary)");
    const BlockFigures& total = summary.total();
    AppendCountLine(out, total.blocks, "block", "blocks");
    AppendCountLine(out, total.distinct, "distinct block", "distinct blocks");
    AppendCountLine(out, total.matching, "block with a matching ZIP", "blocks with a matching ZIP");
    out.push_back('\n');
    AppendRow(out, {"state", "blocks", "distinct", "matching"}, columns);
    for (std::size_t place = 0; place < kSummaryPlaceCount; ++place) {
        const BlockFigures& figures = summary.Place(place);
        // A place with no blocks prints no row, and the header is written even when no row
        // follows.
        if (figures.blocks > 0) {
            AppendRow(out,
                      {std::string(SummaryPlaceCode(place)), std::to_string(figures.blocks),
                       std::to_string(figures.distinct), std::to_string(figures.matching)},
                      columns);
        }
    }
    return out;
}

std::string SummaryJson(const RunSummary& summary) {
    const FileCounts& files = summary.files();
    std::string out = "{\"files\":{\"read\":" + std::to_string(files.read) +
                      ",\"with_notes\":" + std::to_string(files.withNotes) +
                      ",\"failed\":" + std::to_string(files.failed) +
                      ",\"skipped\":" + std::to_string(files.skipped) + "},";
    AppendFigures(out, summary.total());
    out.append(",\"states\":{");
    // Keeps the comma off the first place, so with no places the output is "states":{}.
    bool first = true;
    for (std::size_t place = 0; place < kSummaryPlaceCount; ++place) {
        const BlockFigures& figures = summary.Place(place);
        if (figures.blocks == 0) {
            continue;
        }
        out.append(first ? "\"" : ",\"").append(SummaryPlaceCode(place)).append("\":{");
        AppendFigures(out, figures);
        out.push_back('}');
        first = false;
    }
    // Closes the states object, then the outer object.
    out.append("}}\n");
    return out;
}

}  // namespace tallistro
