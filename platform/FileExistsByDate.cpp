/*
 * Tests whether a path names something the file system can date, refusing wildcard patterns.
 */
#include "FileExistsByDate.h"

#include <QDateTime>
#include <QFileInfo>

namespace tallistro {

bool FileExistsByDate(const QString& path) {
    // A path holding * or ? counts as absent even where such a name exists; PathExists accepts
    // both.
    if (path.isEmpty() || path.contains(QLatin1Char('*')) || path.contains(QLatin1Char('?'))) {
        return false;
    }
    const QFileInfo info(path);
    return info.exists() && info.lastModified().isValid();
}

}  // namespace tallistro
