// Takes the README's picture of the window: the real main window over a given program folder
// (an installed copy), the sample files loaded and extracted, grabbed as a PNG. Message boxes,
// dialogs and the settings store are the test fakes, so no person and no stored settings take
// part; scripts/take-screenshot runs it under the offscreen platform.
//
// Usage: tallistro_window_screenshot PROGRAM_FOLDER OUTPUT.png

#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

#include "FakeFileDialogs.h"
#include "FakeMessageBoxes.h"
#include "FakeOutputs.h"
#include "FileSystem.h"
#include "MainWindow.h"
#include "MemorySettingsStore.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: tallistro_window_screenshot PROGRAM_FOLDER OUTPUT.png\n");
        return 2;
    }
    using namespace tallistro;
    test::FakeMessageBoxes messages;  // answers No to showing the samples' folder
    test::FakeFileDialogs dialogs;
    test::MemorySettingsStore settings;
    test::FakeClipboard clipboard;
    test::FakeSpreadsheet spreadsheet;
    test::FakeInputBoxes inputBoxes;
    test::FakeDesktop desktop;
    PosixFileSystem fileSystem;
    QTemporaryDir cache;
    MainWindow window({messages, dialogs, settings, clipboard, spreadsheet, inputBoxes, desktop,
                       fileSystem, args[1],
                       WorkbookFolder(cache.filePath(QStringLiteral("workbooks")))});
    window.show();

    int status = 1;
    QObject::connect(&window.Run(), &ExtractionRun::Finished, &window, [&] {
        // A moment first, so the views' delayed layout (scroll bars) and last rows are painted.
        QTimer::singleShot(200, &window, [&] {
            status = window.grab().save(args[2], "PNG") ? 0 : 1;
            if (status != 0) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(args[2]));
            }
            QApplication::quit();
        });
    });
    QTimer::singleShot(0, &window, [&] {
        window.findChild<QPushButton*>(QStringLiteral("PushButton8"))
            ->click();  // Load Sample/Example Files
        window.findChild<QPushButton*>(QStringLiteral("PushButton3"))->click();  // Start Extracting
    });
    QTimer::singleShot(60000, &application, [] {
        std::fprintf(stderr, "the run did not finish within a minute\n");
        QApplication::exit(1);
    });
    const int loop = QApplication::exec();
    return loop != 0 ? loop : status;
}
