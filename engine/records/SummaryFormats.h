#pragma once
// The two printings of a RunSummary: text for people (the command's --stats, the window's
// copied table) and one JSON object for scripts (--stats=json). Both list the places with
// at least one block, in the order of StateCodes.h, so equal summaries print equal bytes.

#include <string>

#include "RunSummary.h"

namespace tallistro {

enum class SummaryColumns {
    Aligned,  // padded with spaces, for a terminal
    Tabs,     // separated by tabs, for pasting into a spreadsheet
};

// Lines such as "12 files read", then a table: "state blocks distinct matching" and a row
// per place. Every line ends in LF.
std::string SummaryText(const RunSummary& summary, SummaryColumns columns);

// {"files":{"read":N,"with_notes":N,"failed":N,"skipped":N},"blocks":N,"distinct":N,
// "matching":N,"states":{"CA":{"blocks":N,"distinct":N,"matching":N},...}} and LF.
std::string SummaryJson(const RunSummary& summary);

}  // namespace tallistro
