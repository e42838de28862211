/*
 * Builds the main window: its widgets and two list models, then the command objects, each given
 * references to the models, the shared progress display and busy pointer and the injected
 * services. They are made in dependency order: options before the extraction run that reads them,
 * the run before the summary that asks it for file counts, outputs and summary before the result
 * menu that calls them. The start-up steps then run, each under an ErrorTrap with its own step
 * number, and only afterwards are buttons, shortcuts, context menus and event filters connected.
 * Escape stops both the run and the outputs; closing the window abandons both.
 */
#include "MainWindow.h"

#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPixmap>
#include <QShortcut>

#include "ApplicationTitle.h"
#include "ErrorReport.h"
#include "HelpText.h"
#include "InputListCommands.h"
#include "PathExists.h"
#include "ProductInfo.h"
#include "ProgramIcon.h"
#include "ReorderGesture.h"
#include "Twips.h"

namespace tallistro {

namespace {
// The standard keys for a button's command, shown in its tooltip.
void GiveShortcut(QPushButton& button, const QKeySequence& keys) {
    // The key is shown in the platform's own notation, so the Help button's tooltip reads as its
    // caption followed by F1 in parentheses.
    button.setShortcut(keys);
    button.setToolTip(button.text() + QStringLiteral(" (") +
                      keys.toString(QKeySequence::NativeText) + QStringLiteral(")"));
}
}  // namespace

MainWindow::MainWindow(MainWindowServices services, QWidget* parent)
    : QWidget(parent),
      m_services(std::move(services)),
      m_widgets(BuildMainWindowWidgets(*this)),
      m_progress(*m_widgets.progress) {
    setObjectName(QString::fromUtf8(contract::kWindowName));
    m_widgets.inputList->setModel(&m_inputs);
    m_widgets.resultList->setModel(&m_results);
    m_options = std::make_unique<ExtractionOptions>(
        ExtractionOptions::Widgets{*m_widgets.mode, *m_widgets.linesAbove, *m_widgets.linesBelow,
                                   *m_widgets.aboveGroup, *m_widgets.belowGroup},
        m_services.settings, m_services.messages);
    // ExtractionRun keeps references, so it depends on the options object made just before it.
    m_run = std::make_unique<ExtractionRun>(ExtractionRun::Parts{
        m_inputs, m_results, *m_options, m_progress, m_busy, m_services.messages});
    m_outputs = std::make_unique<ResultOutputs>(
        ResultOutputs::Parts{m_results, m_progress, m_busy, m_services.messages, m_services.dialogs,
                             m_services.clipboard, m_services.spreadsheet, m_services.workbooks});
    // The run's file counts are fetched each time the summary is shown, so it reflects the latest
    // or current run.
    m_summary = std::make_unique<SummaryCommand>(
        SummaryCommand::Parts{m_results,
                              *m_widgets.resultList,
                              [this] { return m_run->LastRunFiles(); },
                              {m_services.clipboard, m_services.dialogs, m_services.messages}},
        this);
    m_resultCommands = std::make_unique<ResultListCommands>(
        ResultListCommands::Parts{m_results, *m_outputs, m_services.messages, m_services.clipboard,
                                  m_services.desktop, [this] { m_summary->Show(); }});
    m_samples = std::make_unique<SampleFiles>(
        SampleFiles::Parts{m_services.settings, m_services.fileSystem, m_services.messages,
                           m_services.desktop, m_services.programFolder});
    m_folderImport = std::make_unique<FolderImport>(FolderImport::Parts{
        m_inputs, m_services.inputBoxes, m_services.dialogs, m_services.settings,
        m_services.messages, m_busy, m_services.fileSystem, m_walks});
    // Runs before ConnectControls, so no button handler is connected yet while the start-up steps
    // fill the lists and restore the choices.
    RunStartUpSteps();
    m_services.workbooks.RemoveOldWorkbooks();
    ConnectControls();
}

MainWindow::~MainWindow() = default;

void MainWindow::AddGivenPaths(const QStringList& paths) {
    // Relative paths are resolved against the current directory before the walk; an empty list
    // starts no walk.
    QStringList absolute;
    for (const QString& path : paths) {
        absolute << QFileInfo(path).absoluteFilePath();
    }
    if (!absolute.isEmpty()) {
        StartDropWalk(absolute, m_inputs, m_services.fileSystem, m_services.messages, m_walks);
    }
}

void MainWindow::RunStartUpSteps() {
    namespace Step = contract::StartUp;
    ErrorTrap trap(m_services.messages, Step::kPlace);
    trap.Run(Step::kApplySkin, [&] { ApplySkin(); });

    const QString handPath = m_services.programFolder + QStringLiteral("/HAND-M.CUR");
    bool hasHand = false;
    trap.Run(Step::kFindHandPointer, [&] { hasHand = PathExists(handPath); });
    // The pointer is loaded only when the file exists; a file that exists but is not a readable
    // image throws a StepFailure naming its path.
    if (hasHand) {
        trap.Run(Step::kLoadHandPointer, [&] {
            const QPixmap image(handPath);
            if (image.isNull()) {
                throw StepFailure(handPath +
                                  QStringLiteral(": not a pointer image this program can read"));
            }
            m_handCursor = QCursor(image);
        });
    }
    // The hand over every button; the hourglass, an application-wide override while busy,
    // hides it (see BusyPointer).
    for (QPushButton* button : m_widgets.Buttons()) {
        button->setCursor(m_handCursor);
    }
    trap.Run(Step::kRecordSampleFiles, [&] { m_samples->RecordIfMissing(); });

    // Three separate runs share one step number, so a failure in any of them is reported at the
    // same step.
    trap.Run(Step::kTitleAndIcon, [&] { setWindowTitle(QString::fromUtf8(kProductTitle)); });
    trap.Run(Step::kTitleAndIcon, [&] { setWindowIcon(ProgramIcon()); });
    trap.Run(Step::kTitleAndIcon, [&] {
        m_services.messages.SetApplicationTitle(
            ApplicationTitleFrom(QString::fromUtf8(kProductTitle)));
    });
    trap.Run(Step::kInputListHeader,
             [&] { m_inputs.SetHeaderText(QStringLiteral("Text / HTML File(s)")); });
    // 7000 twips, turned into pixels, gives both lists the same starting column width.
    trap.Run(Step::kResultListHeader,
             [&] { m_widgets.inputList->Header().resizeSection(0, TwipsToPixels(7000)); });
    trap.Run(Step::kResultListHeader,
             [&] { m_results.SetHeaderText(QString::fromUtf8(contract::kResultsTitle)); });
    trap.Run(Step::kResultListHeader,
             [&] { m_widgets.resultList->Header().resizeSection(0, TwipsToPixels(7000)); });
    // Ten modes are added with step numbers two apart: index 3 runs as kFirstMode + 6.
    for (int index = 0; index < 10; ++index) {
        trap.Run(Step::kFirstMode + 2 * index, [&] { m_options->AddMode(index); });
    }
    // Restored only after all modes are added, so a saved mode has its entry to select.
    trap.Run(Step::kRestoreMode, [&] { m_options->RestoreMode(); });
    trap.Run(Step::kRestoreLinesAbove, [&] { m_options->RestoreLinesAbove(); });
    trap.Run(Step::kRestoreLinesBelow, [&] { m_options->RestoreLinesBelow(); });
}

void MainWindow::ApplySkin() {
    const QString skinPath = m_services.programFolder + QStringLiteral("/x/o.cjs");
    const QFileInfo skin(skinPath);
    // A missing or hidden skin file leaves the window unchanged.
    if (!skin.isFile() || skin.isHidden()) {
        return;  // no skin: the white look stays
    }
    // The window and its option panels take the button face colour, and auto-fill makes the
    // palette's Window colour actually painted behind them.
    const QColor buttonFace = palette().color(QPalette::Button);
    for (QWidget* surface : {static_cast<QWidget*>(this), static_cast<QWidget*>(m_widgets.options),
                             static_cast<QWidget*>(m_widgets.aboveGroup),
                             static_cast<QWidget*>(m_widgets.belowGroup)}) {
        QPalette face = surface->palette();
        face.setColor(QPalette::Window, buttonFace);
        surface->setPalette(face);
        surface->setAutoFillBackground(true);
    }
    QFile file(skinPath);
    // A skin that exists but cannot be opened throws with Qt's error text, so the failure is
    // reported at the skin step.
    if (!file.open(QIODevice::ReadOnly)) {
        throw StepFailure(skinPath + QStringLiteral(": ") + file.errorString());
    }
    setStyleSheet(QString::fromUtf8(file.readAll()));
}

void MainWindow::ConnectControls() {
    connect(m_widgets.help, &QPushButton::clicked, this, [this] {
        ErrorTrap(m_services.messages, contract::kHelpPlace).Run(contract::kCommandStep, [&] {
            m_services.messages.Inform(HelpText());
        });
    });
    connect(m_widgets.addFiles, &QPushButton::clicked, this, [this] {
        ErrorTrap(m_services.messages, contract::kAddFilesPlace).Run(contract::kCommandStep, [&] {
            AddFilesThroughDialog(m_services.dialogs, m_inputs);
        });
    });
    connect(m_widgets.addFolder, &QPushButton::clicked, this, [this] {
        ErrorTrap(m_services.messages, contract::kAddFolderPlace).Run(contract::kCommandStep, [&] {
            m_folderImport->AddAllFilesInFolder();
        });
    });
    connect(m_widgets.loadSamples, &QPushButton::clicked, this, [this] {
        namespace Step = contract::LoadSamples;
        ErrorTrap trap(m_services.messages, Step::kPlace);
        trap.Run(Step::kLoad, [&] { m_samples->LoadSampleFiles(m_inputs); });
        // After loading the samples, the lines-above and lines-below boxes are set to their third
        // and second entries.
        trap.Run(Step::kLinesAbove, [&] { m_widgets.linesAbove->setCurrentIndex(2); });
        trap.Run(Step::kLinesBelow, [&] { m_widgets.linesBelow->setCurrentIndex(1); });
    });
    new InputListDropTarget(*m_widgets.inputList, m_inputs, m_services.fileSystem,
                            m_services.messages, m_walks);
    new ReorderGesture(*m_widgets.inputList, m_inputs,
                       m_services.programFolder + QStringLiteral("/drag.ico"));
    connect(m_widgets.clearInputs, &QPushButton::clicked, this, [this] {
        ErrorTrap(m_services.messages, contract::kClearInputsPlace)
            .Run(contract::kCommandStep, [&] { ClearInputList(m_inputs, m_busy); });
    });
    ConnectInputListMenu();
    // Any double-click in the list removes the selected row, on an item or not.
    m_widgets.inputList->viewport()->installEventFilter(this);
    m_widgets.inputList->installEventFilter(this);
    // "Start Extracting" reads "Stop Extracting" while a run is in progress, and stops it.
    connect(m_widgets.start, &QPushButton::clicked, this, [this] {
        if (m_run->InProgress()) {
            m_run->Stop();
        } else {
            m_run->Start();
        }
    });
    connect(m_run.get(), &ExtractionRun::RunningChanged, this, [this](bool running) {
        m_widgets.start->setText(running ? QStringLiteral("Stop Extracting")
                                         : QStringLiteral("Start Extracting"));
    });
    connect(m_widgets.saveText, &QPushButton::clicked, this, [this] { m_outputs->SaveAsText(); });
    m_widgets.resultList->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_widgets.resultList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) {
                const QModelIndex index = m_widgets.resultList->indexAt(at);
                // A right-click below the last row or beside the column passes -1, for a menu
                // without a row.
                QMenu* menu = m_resultCommands->MakeMenu(index.isValid() ? index.row() : -1, this);
                menu->popup(m_widgets.resultList->viewport()->mapToGlobal(at));  // no nested loop
            });
    connect(m_widgets.saveSpreadsheet, &QPushButton::clicked, this,
            [this] { m_outputs->OpenAsSpreadsheet(); });
    connect(m_widgets.copyToClipboard, &QPushButton::clicked, this,
            [this] { m_outputs->CopyToClipboard(); });
    connect(m_widgets.clearResults, &QPushButton::clicked, this, [this] {
        ErrorTrap(m_services.messages, contract::kClearResultsPlace)
            .Run(contract::kCommandStep, [&] { m_results.Clear(); });
    });
    auto* stop = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Escape works anywhere in this window, not only in the focused widget.
    stop->setContext(Qt::WindowShortcut);
    connect(stop, &QShortcut::activated, this, &MainWindow::StopLongWork);
    auto* quit = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this);
    connect(quit, &QShortcut::activated, this, &QWidget::close);
    auto* summary = new QShortcut(SummaryShortcut(), this);
    connect(summary, &QShortcut::activated, this, [this] { m_summary->Show(); });

    GiveShortcut(*m_widgets.help, QKeySequence(Qt::Key_F1));
    GiveShortcut(*m_widgets.addFiles, QKeySequence(Qt::CTRL | Qt::Key_O));
    GiveShortcut(*m_widgets.saveText, QKeySequence(Qt::CTRL | Qt::Key_S));
    GiveShortcut(*m_widgets.copyToClipboard, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    m_widgets.start->setToolTip(
        QStringLiteral("Start Extracting; while it runs, click again or press %1 to stop "
                       "(%1 also stops a save or copy; %2 quits)")
            .arg(QKeySequence(Qt::Key_Escape).toString(QKeySequence::NativeText),
                 QKeySequence(Qt::CTRL | Qt::Key_Q).toString(QKeySequence::NativeText)));
}

// The input list's context menu holds the choices of the wider rule and of OCR for scans.
void MainWindow::ConnectInputListMenu() {
    m_widgets.inputList->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_widgets.inputList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) {
                auto* menu = new QMenu(this);
                menu->setAttribute(Qt::WA_DeleteOnClose);
                menu->addAction(&m_options->WiderFormsAction());
                menu->addAction(&m_options->ReadScansAction());
                menu->popup(m_widgets.inputList->viewport()->mapToGlobal(at));  // no nested loop
            });
}

void MainWindow::StopLongWork() {
    m_run->Stop();
    m_outputs->Stop();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // The run and the outputs are abandoned before the base close handling, so no closing message
    // follows from either.
    m_run->Abandon();
    m_outputs->Abandon();
    QWidget::closeEvent(event);
}

std::optional<int> MainWindow::SelectedInputRow() const {
    const QModelIndex current = m_widgets.inputList->currentIndex();
    // The current row counts only while it is selected, so a current row the user has deselected
    // removes nothing.
    if (!current.isValid() || !m_widgets.inputList->selectionModel()->isSelected(current)) {
        return std::nullopt;
    }
    return current.row();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    const bool deleteKey = watched == m_widgets.inputList && event->type() == QEvent::KeyPress &&
                           static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete;
    const bool doubleClick =
        watched == m_widgets.inputList->viewport() && event->type() == QEvent::MouseButtonDblClick;
    if (deleteKey || doubleClick) {
        RemoveSelectedRow(m_inputs, SelectedInputRow(), m_busy);
        // The event is consumed, so the list's own double-click and Delete handling never runs.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace tallistro
