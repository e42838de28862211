/*
 * Builds the program's icon from an image compiled into Qt's resources.
 */
#include "ProgramIcon.h"

namespace tallistro {

QIcon ProgramIcon() {
    return QIcon(QStringLiteral(":/tallistro/tallistro.png"));
}

}  // namespace tallistro
