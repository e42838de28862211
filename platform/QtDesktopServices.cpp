/*
 * Asks the desktop to open a folder or a file given by its local path.
 */
#include <QDesktopServices>
#include <QUrl>

#include "DesktopServices.h"

namespace tallistro {

void QtDesktopServices::OpenFolder(const QString& path) {
    // The result of openUrl is discarded. fromLocalFile percent-encodes the path, so spaces and
    // other special characters reach the handler unchanged.
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void QtDesktopServices::OpenFile(const QString& path) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

}  // namespace tallistro
