/*
 * Finds LibreOffice on the search path and starts it on a workbook as a new document. Each launch
 * copies the current watch handler, then hands that copy to a shared one-shot wrapper. The
 * process's end and a timer both call the wrapper, and whichever comes first wins. The process
 * object deletes itself once the process finishes.
 */
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <memory>

#include "SpreadsheetLauncher.h"

namespace tallistro {

QString LibreOfficeLauncher::FindProgram() const {
    // The first name found wins, so soffice is preferred where several are installed.
    for (const char* name : {"soffice", "libreoffice", "localc"}) {
        QString found = QStandardPaths::findExecutable(QString::fromUtf8(name));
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
    // localc already starts Calc, so it gets only -n; the general launchers need --calc first. For
    // example: "soffice --calc -n /path/Results.xlsx".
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
    // The handler runs once: at the process's end within the watch, or when the watch ends.
    auto watchEnded = std::make_shared<std::function<void(const QString&)>>(m_watchEnded);
    const auto endWatch = [watchEnded](const QString& failure) {
        if (*watchEnded) {
            // The stored handler is moved out and cleared before it is called, so a second
            // trigger, whether timer or finish, finds it empty and does nothing.
            const auto handler = std::move(*watchEnded);
            *watchEnded = nullptr;
            handler(failure);
        }
    };
    QObject::connect(process, &QProcess::finished, process,
                     [process, endWatch, program](int exitCode, QProcess::ExitStatus status) {
                         QString failure;
                         if (status == QProcess::CrashExit) {
                             failure =
                                 QStringLiteral("%1 stopped abnormally while opening the workbook.")
                                     .arg(program);
                         } else if (exitCode != 0) {
                             failure = QStringLiteral(
                                           "%1 ended with exit status %2 while opening the "
                                           "workbook.")
                                           .arg(program)
                                           .arg(exitCode);
                         }
                         // An empty failure means a normal exit with status 0, and that reads the
                         // same as still running.
                         endWatch(failure);
                         process->deleteLater();
                     });
    // The timer uses the process as its context, so it is dropped if the process object is deleted
    // first. After it fires, a later finish only deletes the object.
    QTimer::singleShot(kLaunchWatchMs, process, [endWatch] { endWatch(QString()); });
    process->start();
    // Blocks until the process starts or Qt's default wait runs out.
    if (!process->waitForStarted()) {
        error = program + QStringLiteral(": could not be started: ") + process->errorString();
        // Deleting the process also drops the timer and the finished connection, which are both
        // tied to it.
        delete process;
        return false;
    }
    return true;
}

}  // namespace tallistro
