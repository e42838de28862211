#pragma once
// The summary of what a result list holds now: its blocks counted from the kept rows (their
// fields read by the list's rule, distinct by UniqueBlocks's rule, in list order), beside the
// files of the run that filled it. Nothing is read again from the files, so after a clear or
// a filter the figures are those of the rows left.
//
// Also the rows of one place's blocks, for selecting them in the list.

#include <cstddef>
#include <utility>
#include <vector>

#include "ResultRows.h"
#include "RunSummary.h"

namespace tallistro {

RunSummary SummaryOfRows(const ResultRows& rows, const FileCounts& files);

// The rows of the blocks whose state is in `place` (see SummaryPlaceOf), each block with its
// closing empty row, as [first, end) ranges in order; neighbouring blocks make one range.
std::vector<std::pair<std::size_t, std::size_t>> RowsOfPlace(const ResultRows& rows,
                                                             std::size_t place);

}  // namespace tallistro
