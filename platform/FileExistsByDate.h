#pragma once

#include <QString>

namespace tallistro {

// True when the file system reports a last-modified time for the path (a folder counts);
// false for an empty path, wildcard characters, or any failure. Never reports an error.
bool FileExistsByDate(const QString& path);

}  // namespace tallistro
