/*
 * Truncates at spaces from the end: once unconditionally, then again while over 40 characters; a
 * spaceless title, or a long spaceless remainder, stays.
 */
#include "ApplicationTitle.h"

namespace tallistro {

QString ApplicationTitleFrom(const QString& productTitle) {
    QString title = productTitle;
    qsizetype space = title.lastIndexOf(QLatin1Char(' '));
    if (space < 0) {
        return title;
    }
    title.truncate(space);
    while (title.size() > 40 && (space = title.lastIndexOf(QLatin1Char(' '))) >= 0) {
        title.truncate(space);
    }
    return title;
}

}  // namespace tallistro
