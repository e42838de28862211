/*
 * Tests whether a path names something the file system can date, with * and ? as ordinary
 * characters.
 */
#include "PathExists.h"

#include <QDateTime>
#include <QFileInfo>

namespace tallistro {

bool PathExists(const QString& path) {
    // A NUL cannot be passed to the file system in a name, so such a path is reported absent.
    if (path.isEmpty() || path.contains(QChar(u'\0'))) {
        return false;
    }
    const QFileInfo info(path);
    return info.exists() && info.lastModified().isValid();
}

}  // namespace tallistro
