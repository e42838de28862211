#pragma once
// The heavy part of a run for one file: load its text and scan it into rows. Pure and
// thread-safe, so a run may do it on a worker thread.

#include <string>
#include <vector>

#include "ExtractionMode.h"
#include "LoadControl.h"
#include "RowArena.h"

namespace tallistro {

// The file's result rows; an archive's entries give their rows one after the other, each
// scanned on its own (a block never spans two documents). Notes (a PDF without text, an
// archive cut short, an entry that could not be read) go to `notes` when given.
// Throws LoadError naming the path and the reason.
RowArena ExtractFileRows(const std::string& path, BlockWindow window,
                         const LoadControl& control = {}, std::vector<LoadNote>* notes = nullptr);

}  // namespace tallistro
