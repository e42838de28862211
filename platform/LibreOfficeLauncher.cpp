#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <memory>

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

bool LibreOfficeLauncher::IsAvailable() {
    return !FindProgram().isEmpty();
}

bool LibreOfficeLauncher::OpenAsNewWorkbook(const QString& path, QString& error) {
    const QString program = FindProgram();
    if (program.isEmpty()) {
        error = QStringLiteral(
            "No spreadsheet application (soffice, libreoffice or localc) was found.");
        return false;
    }
    const QStringList arguments =
        program.endsWith(QStringLiteral("localc"))
            ? QStringList{QStringLiteral("-n"), path}
            : QStringList{QStringLiteral("--calc"), QStringLiteral("-n"), path};
    // Without a parent: the object lives as long as the process, and one still running when
    // the program exits is left running (it is never killed or waited for).
    auto* process = new QProcess();
    process->setProgram(program);
    process->setArguments(arguments);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    auto since = std::make_shared<QElapsedTimer>();
    since->start();
    const auto failed = m_launchFailed;
    QObject::connect(
        process, &QProcess::finished, process,
        [process, since, failed, program](int exitCode, QProcess::ExitStatus status) {
            const bool failure = status == QProcess::CrashExit || exitCode != 0;
            if (failure && since->elapsed() <= kLaunchWatchMs && failed) {
                failed(
                    status == QProcess::CrashExit
                        ? QStringLiteral("%1 stopped abnormally while opening the workbook.")
                              .arg(program)
                        : QStringLiteral("%1 ended with exit status %2 while opening the workbook.")
                              .arg(program)
                              .arg(exitCode));
            }
            process->deleteLater();
        });
    process->start();
    if (!process->waitForStarted()) {
        error = program + QStringLiteral(": could not be started: ") + process->errorString();
        delete process;
        return false;
    }
    return true;
}

}  // namespace tallistro
