#pragma once
// The heavy part of a run for one file: load its text and scan it into rows. Pure and
// thread-safe, so a run may do it on a worker thread.

#include <string>

#include "ExtractionMode.h"
#include "RowArena.h"

namespace tallistro {

// The file's result rows. Throws LoadError naming the path and the reason.
RowArena ExtractFileRows(const std::string& path, BlockWindow window);

}  // namespace tallistro
