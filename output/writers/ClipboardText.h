#pragma once
// The clipboard form of a list: no header; for each checked row the cells padded to their
// column's width and separated by tabs, the last cell without its padding and without
// trailing spaces, then CR LF. Widths come from all rows, checked or not.

#include <string>

#include "ExportProgress.h"
#include "ListSource.h"

namespace tallistro {

// Empty when stopped (see ExportProgress).
std::string ClipboardText(const ListSource& list, ExportProgress* progress = nullptr);

}  // namespace tallistro
