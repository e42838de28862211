#pragma once
// The entries of a plain zip (see ZipDirectory.h) read as VisitArchiveEntries reads any
// archive, with the same order, names, budget charges and errors, but inflated ahead of their
// turn on worker threads, and prepared there too (converted, scanned) when a preparer is
// given: the work on many entries is spread over the cores as the work on many files is.
// The visits and the prepared steps stay on the calling thread, in the archive's order.

#include <cstddef>
#include <functional>
#include <string>

#include "ArchiveEntries.h"

namespace tallistro {

// Returns false, having read and charged nothing, when the input is no plain zip. An entry
// whose data is not what the directory says is handed to readWithLibarchive(index of its
// record), which reads that record alone, charges and visits it or says what is wrong.
bool VisitPlainZipEntries(const ArchiveInput& input, const std::string& label,
                          ArchiveBudget& budget, const LoadControl& control,
                          const ArchiveEntryVisitor& visit, const EntryPreparer* preparer,
                          const std::function<void(std::size_t record)>& readWithLibarchive);

}  // namespace tallistro
