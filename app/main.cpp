#include <QApplication>
#include <QScreen>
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

int main(int argc, char** argv) {
    tallistro::KeepLargeBlocksForReuse();
    QApplication application(argc, argv);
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
    messages.SetParent(&window);
    inputBoxes.SetParent(&window);
    window.move(window.screen()->availableGeometry().center() - window.rect().center());
    window.show();
    const int status = application.exec();
    if (window.HasWorkInFlight()) {
        // Closing ends the program at once, also mid-run: do not wait for a file being read.
        std::_Exit(status);
    }
    return status;
}
