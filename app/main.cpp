#include <QApplication>
#include <QScreen>
#include <cstdlib>

#include "Clipboard.h"
#include "Form1.h"
#include "SpreadsheetLauncher.h"
#include "QtFileDialogs.h"
#include "QtMessageBoxes.h"
#include "QtSettingsStore.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    tallistro::QtMessageBoxes messages(nullptr);
    tallistro::QtFileDialogs dialogs(nullptr);
    tallistro::QtSettingsStore settings;
    tallistro::QtClipboard clipboard;
    tallistro::LibreOfficeLauncher spreadsheet;
    tallistro::Form1 window(
        {messages, dialogs, settings, clipboard, spreadsheet, QCoreApplication::applicationDirPath()});
    messages.SetParent(&window);
    window.move(window.screen()->availableGeometry().center() - window.rect().center());
    window.show();
    const int status = application.exec();
    if (window.HasWorkInFlight()) {
        // Closing ends the program at once, also mid-run: do not wait for a file being read.
        std::_Exit(status);
    }
    return status;
}
