#pragma once
// The column-aligned text file: a header line, then one line per checked row; every cell
// padded with spaces to its column's width (in characters) and followed by a tab; every
// line ends with CR LF. UTF-8 without a byte-order mark. The file is written whole or not
// at all (see AtomicFile).

#include <string>
#include <string_view>

#include "ExportProgress.h"
#include "ListSource.h"

namespace tallistro {

// The text after the last "/" of the path; the whole path without one; empty for "x/".
std::string GetFileName(std::string_view path);

// Writes the list to path, driving progress when given. On failure returns false with
// error naming the file and the reason; the progress is then back at idle. A stop (see
// ExportProgress) ends it the same way, the target untouched and no temporary file left.
bool SaveAlignedText(const ListSource& list, const std::string& path, ExportProgress* progress,
                     std::string& error);

}  // namespace tallistro
