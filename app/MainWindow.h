#pragma once
// The main window: creates the controls, runs the start-up steps, and wires each control to
// the part that does the work. It holds no logic of its own beyond that wiring.

#include <QCursor>
#include <QString>
#include <QWidget>
#include <memory>

#include "BusyPointer.h"
#include "Clipboard.h"
#include "DesktopServices.h"
#include "ExtractionOptions.h"
#include "ExtractionRun.h"
#include "FileDialogs.h"
#include "FileSystem.h"
#include "FolderImport.h"
#include "InputBoxes.h"
#include "InputListModel.h"
#include "MainWindowWidgets.h"
#include "MessageBoxes.h"
#include "ProgressBarDisplay.h"
#include "ResultListCommands.h"
#include "ResultListModel.h"
#include "ResultOutputs.h"
#include "SampleFiles.h"
#include "SettingsStore.h"
#include "SpreadsheetLauncher.h"
#include "SummaryCommand.h"
#include "WorkbookFolder.h"

namespace tallistro {

// What the window needs from the platform; owned by the caller, outliving the window.
struct MainWindowServices {
    MessageBoxes& messages;
    FileDialogs& dialogs;
    SettingsStore& settings;
    Clipboard& clipboard;
    SpreadsheetLauncher& spreadsheet;
    InputBoxes& inputBoxes;
    DesktopServices& desktop;
    FileSystem& fileSystem;
    QString programFolder;  // the folder holding the program, without a trailing "/"
    WorkbookFolder workbooks = WorkbookFolder();
};

class MainWindow final : public QWidget {
    Q_OBJECT
public:
    explicit MainWindow(MainWindowServices services, QWidget* parent = nullptr);
    ~MainWindow() override;

    InputListModel& Inputs() { return m_inputs; }
    ResultListModel& Results() { return m_results; }
    BusyPointer& Busy() { return m_busy; }
    ExtractionRun& Run() { return *m_run; }
    ResultOutputs& Outputs() { return *m_outputs; }
    ResultListCommands& ResultCommands() { return *m_resultCommands; }
    SummaryCommand& Summary() { return *m_summary; }
    const QCursor& HandCursor() const { return m_handCursor; }
    const MainWindowWidgets& Widgets() const { return m_widgets; }

    // True while a worker still reads a file or writes an export; closing need not wait for
    // it (a closed window has abandoned its export, see closeEvent).
    bool HasWorkInFlight() const {
        return m_run->HasWorkInFlight() || m_outputs->InProgress() || m_walks.Running();
    }
    BackgroundWalk& Walks() { return m_walks; }

    // Esc: stops the run after the file in hand and ends an export with nothing written.
    void StopLongWork();

    // Files and folders named on the command line ("Open with Tallistro"): added to the input
    // list as a drop of them would add them. Relative names are taken from the current folder.
    void AddGivenPaths(const QStringList& paths);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Work does not outlive the window: the run takes no further step and an export is
    // abandoned (its file removed, nothing launched) before the program ends.
    void closeEvent(QCloseEvent* event) override;

private:
    void RunStartUpSteps();
    void ApplySkin();
    void ConnectControls();
    void ConnectInputListMenu();
    std::optional<int> SelectedInputRow() const;

    MainWindowServices m_services;
    MainWindowWidgets m_widgets;
    ProgressBarDisplay m_progress;
    InputListModel m_inputs;
    ResultListModel m_results;
    BusyPointer m_busy;
    std::unique_ptr<ExtractionOptions> m_options;
    std::unique_ptr<ExtractionRun> m_run;
    std::unique_ptr<ResultOutputs> m_outputs;
    std::unique_ptr<SummaryCommand> m_summary;  // after m_results and m_run, so it goes first
    std::unique_ptr<ResultListCommands> m_resultCommands;
    std::unique_ptr<SampleFiles> m_samples;
    BackgroundWalk m_walks;  // before its users, so it outlives them
    std::unique_ptr<FolderImport> m_folderImport;
    QCursor m_handCursor{Qt::PointingHandCursor};
};

}  // namespace tallistro
