#pragma once

#include <QString>

namespace tallistro {

// True when the file system reports a last-modified time for the path (a folder counts);
// false for an empty path or any failure. Every character but NUL may stand in a name here,
// "?" and "*" included: they are not wildcards to this file system. Never reports an error.
bool PathExists(const QString& path);

}  // namespace tallistro
