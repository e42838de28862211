#include <QProcess>
#include <QStandardPaths>

#include "SpreadsheetLauncher.h"

namespace tallistro {

QString LibreOfficeLauncher::FindProgram() const {
    for (const char* name : {"soffice", "libreoffice", "localc"}) {
        const QString found = QStandardPaths::findExecutable(QString::fromUtf8(name));
        if (!found.isEmpty()) {
            return found;
        }
    }
    return {};
}

bool LibreOfficeLauncher::IsAvailable() { return !FindProgram().isEmpty(); }

bool LibreOfficeLauncher::OpenAsNewWorkbook(const QString& path, QString& error) {
    const QString program = FindProgram();
    if (program.isEmpty()) {
        error = QStringLiteral("No spreadsheet application (soffice, libreoffice or localc) was found.");
        return false;
    }
    const QStringList arguments = program.endsWith(QStringLiteral("localc"))
                                      ? QStringList{QStringLiteral("-n"), path}
                                      : QStringList{QStringLiteral("--calc"), QStringLiteral("-n"), path};
    if (!QProcess::startDetached(program, arguments)) {
        error = program + QStringLiteral(": could not be started");
        return false;
    }
    return true;
}

}  // namespace tallistro
