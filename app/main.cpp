/*
 * Starts the GUI program. It answers start arguments that need no window, both before Qt exists
 * and again after Qt has parsed the command line. It then builds the platform services on the
 * stack and hands them to MainWindow; because they are declared before the window, they are
 * destroyed after it. Finally it centres and shows the window, adds the paths given on the command
 * line, and runs the event loop.
 */
#include <QApplication>
#include <QFile>
#include <QScreen>
#include <cstdio>
#include <cstdlib>

#include "AllocatorTuning.h"
#include "ApplicationTitle.h"
#include "Clipboard.h"
#include "DesktopServices.h"
#include "FileSystem.h"
#include "MainWindow.h"
#include "ProductInfo.h"
#include "ProgramVersion.h"
#include "QtFileDialogs.h"
#include "QtInputBoxes.h"
#include "QtMessageBoxes.h"
#include "QtSettingsStore.h"
#include "SpreadsheetLauncher.h"
#include "StartArguments.h"

int main(int argc, char** argv) {
    using tallistro::AnswerWithoutWindow;
    using tallistro::ArgumentsAfterProgram;
    using tallistro::ReadStartArguments;
    // --help and --version are answered before the application exists: they need no display.
    if (const auto status = AnswerWithoutWindow(
            ReadStartArguments(ArgumentsAfterProgram(argc, argv)), false, stdout, stderr)) {
        return *status;
    }
    tallistro::KeepLargeBlocksForReuse();
    QApplication application(argc, argv);
    // The application has taken its own options out of argv: names and ours are left.
    const tallistro::StartArguments given = ReadStartArguments(ArgumentsAfterProgram(argc, argv));
    // Asked again now that QApplication exists, on the arguments left after Qt removed its own.
    if (const auto status = AnswerWithoutWindow(given, true, stdout, stderr)) {
        return *status;
    }
    QApplication::setApplicationVersion(QString::fromUtf8(tallistro::kProgramVersion));
    tallistro::QtMessageBoxes messages(nullptr);
    tallistro::QtFileDialogs dialogs(nullptr);
    tallistro::QtSettingsStore settings;
    tallistro::QtClipboard clipboard;
    tallistro::LibreOfficeLauncher spreadsheet;
    tallistro::QtInputBoxes inputBoxes(nullptr);
    inputBoxes.SetApplicationTitle(
        tallistro::ApplicationTitleFrom(QString::fromUtf8(tallistro::kProductTitle)));
    tallistro::QtDesktopServices desktop;
    tallistro::PosixFileSystem fileSystem;
    tallistro::MainWindow window({messages, dialogs, settings, clipboard, spreadsheet, inputBoxes,
                                  desktop, fileSystem, QCoreApplication::applicationDirPath()});
    // The boxes were created without a parent because the window did not exist yet; they are
    // attached to it now that it does.
    messages.SetParent(&window);
    inputBoxes.SetParent(&window);
    // Moves the window so its centre lands on the centre of its screen's available area.
    window.move(window.screen()->availableGeometry().center() - window.rect().center());
    window.show();
    QStringList paths;
    for (const std::string& path : given.paths) {
        // decodeName converts from the local 8-bit file-name encoding, so paths with non-ASCII
        // names survive the conversion to QString.
        paths << QFile::decodeName(QByteArray::fromStdString(path));
    }
    window.AddGivenPaths(paths);
    const int status = application.exec();
    // std::_Exit skips destructors and atexit handlers, so neither the window nor the services
    // above are torn down on this path.
    if (window.HasWorkInFlight()) {
        // Closing ends the program at once, also mid-run: do not wait for a file being read.
        std::_Exit(status);
    }
    return status;
}
