#pragma once
// A main window with scripted platform services and a private program folder, for tests.

#include <QApplication>
#include <QComboBox>
#include <QProgressBar>
#include <QPushButton>
#include <memory>

#include "FakeFileDialogs.h"
#include "FakeMessageBoxes.h"
#include "FakeOutputs.h"
#include "MainWindow.h"
#include "MemorySettingsStore.h"
#include "TempDir.h"

namespace tallistro::test {

// The input list's rows, top to bottom.
inline QStringList InputRows(const InputListModel& list) {
    QStringList rows;
    for (int r = 0; r < list.Count(); ++r) {
        rows << list.Text(r);
    }
    return rows;
}

struct MainWindowHarness {
    FakeMessageBoxes messages;
    FakeFileDialogs dialogs;
    MemorySettingsStore settings;
    FakeClipboard clipboard;
    FakeSpreadsheet spreadsheet;
    FakeInputBoxes inputBoxes;
    FakeDesktop desktop;
    PosixFileSystem fileSystem;
    TempDir programFolder;
    TempDir cache;
    std::unique_ptr<MainWindow> window;

    // Creates (or re-creates, as a restart would) the window over the same store and folder.
    MainWindow& Start() {
        window.reset();
        window = std::make_unique<MainWindow>(MainWindowServices{
            messages, dialogs, settings, clipboard, spreadsheet, inputBoxes, desktop, fileSystem,
            QString::fromStdString(programFolder.path().string()),
            WorkbookFolder(QString::fromStdString((cache.path() / "workbooks").string()))});
        return *window;
    }

    template <typename T = QWidget>
    T* Find(const char* name) const {
        return window->findChild<T*>(QString::fromUtf8(name));
    }
    QPushButton* Button(const char* name) const { return Find<QPushButton>(name); }
    QComboBox* Combo(const char* name) const { return Find<QComboBox>(name); }
    QProgressBar* Progress() const { return Find<QProgressBar>("ProgressBar1"); }
};

}  // namespace tallistro::test
