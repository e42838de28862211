// Drives a real run in the window (offscreen) over a folder and prints what the run costs:
// wall time, the result list's memory against its text, the longest time the event loop
// was kept waiting, and the time from start to a shown window.
//
// Usage: tallistro_run_bench FOLDER [MODE_INDEX]

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

#include <ctime>
#include "AllocatorTuning.h"
#include "DesktopServices.h"
#include "InputBoxes.h"

#include "FileDialogs.h"
#include "FolderTree.h"
#include "MainWindow.h"
#include "MessageBoxes.h"
#include "QtSettingsStore.h"

namespace {

// Prompts are answered no and notices are dropped. Errors still go to stderr, so a failed run
// shows its reason.
class SilentMessageBoxes final : public tallistro::MessageBoxes {
public:
    void SetApplicationTitle(const QString&) override {}
    void Inform(const QString&) override {}
    bool Ask(const QString&) override { return false; }
    void ReportError(const QString& text) override {
        std::fprintf(stderr, "%s\n", qPrintable(text));
    }
};

// Every dialog returns empty, as if cancelled, so the run opens and saves nothing through them.
class NoFileDialogs final : public tallistro::FileDialogs {
public:
    QStringList OpenFiles(const QString&, const QString&) override { return {}; }
    QString SaveFile(const QString&, const QString&) override { return {}; }
    QString ChooseFolder(const QString&, const QString&) override { return {}; }
};

class NoInputBoxes final : public tallistro::InputBoxes {
public:
    // An empty answer, as if the box was cancelled.
    QString Ask(const QString&, const QString&) override { return {}; }
};

}  // namespace

int main(int argc, char** argv) {
    tallistro::KeepLargeBlocksForReuse();  // as the window's program does
    // This must be set before QApplication is constructed, since Qt picks its platform then. A
    // value already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // The clock starts before the application exists, so startupMs covers building the application
    // and the window up to the first processed events.
    QElapsedTimer sinceStart;
    sinceStart.start();
    QApplication application(argc, argv);
    // This is checked after QApplication, which removes the arguments Qt knows from argc and argv.
    if (argc < 2) {
        std::fprintf(stderr, "usage: tallistro_run_bench FOLDER [MODE_INDEX]\n");
        return 2;
    }
    // Settings and workbooks go into a temporary folder that is deleted at exit, so the user's
    // configuration is neither read nor changed.
    QTemporaryDir config;
    SilentMessageBoxes messages;
    NoFileDialogs dialogs;
    tallistro::QtSettingsStore settings(config.filePath(QStringLiteral("Tallistro.conf")));
    tallistro::QtClipboard clipboard;
    tallistro::LibreOfficeLauncher spreadsheet;
    NoInputBoxes inputBoxes;
    tallistro::QtDesktopServices desktop;
    tallistro::PosixFileSystem fileSystem;
    tallistro::MainWindow window(
        {messages, dialogs, settings, clipboard, spreadsheet, inputBoxes, desktop, fileSystem,
         QCoreApplication::applicationDirPath(),
         tallistro::WorkbookFolder(config.filePath(QStringLiteral("workbooks")))});
    window.show();
    QApplication::processEvents();
    const qint64 startupMs = sinceStart.elapsed();

    std::vector<QString> files;
    // Every file under the folder that matches "*.*" becomes an input of the run.
    for (const std::string& path : tallistro::ListFolderTree(argv[1], "*.*", fileSystem)) {
        files.push_back(QString::fromStdString(path));
    }
    window.Inputs().Append(files);
    // The mode is Combo1's index, 8 by default. A non-numeric argument gives atoi's 0.
    window.findChild<QComboBox*>(QStringLiteral("Combo1"))
        ->setCurrentIndex(argc > 2 ? std::atoi(argv[2]) : 8);

    // A 5 ms heartbeat: the longest gap between beats is the longest the loop was blocked.
    QElapsedTimer beat;
    qint64 longestGapMs = 0;
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    // Each beat records the time since the previous beat and restarts the clock. A gap of 40 ms
    // means the loop could not run for about that long.
    QObject::connect(&heartbeat, &QTimer::timeout,
                     [&] { longestGapMs = std::max(longestGapMs, beat.restart()); });

    // The spy is attached before Start, so a Finished that comes quickly is not missed.
    QSignalSpy finished(&window.Run(), &tallistro::ExtractionRun::Finished);
    // This is CPU time of the calling thread, the UI thread, so the workers' time is excluded.
    const auto threadCpuMs = [] {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
    };
    const double uiCpuBefore = threadCpuMs();
    QElapsedTimer runTime;
    runTime.start();
    beat.start();
    heartbeat.start(5);
    window.Run().Start();
    while (finished.isEmpty()) {
        // Each wait runs the event loop for up to 600,000 ms, and the loop repeats until Finished
        // arrives. The heartbeat fires inside these waits.
        finished.wait(600000);
    }
    heartbeat.stop();
    const qint64 runMs = runTime.elapsed();
    const double uiCpuMs = threadCpuMs() - uiCpuBefore;

    std::size_t textBytes = 0;
    for (std::size_t r = 0; r < window.Results().Count(); ++r) {
        textBytes += window.Results().Text(r).size();
    }
    // 1 MB here is 1,048,576 bytes.
    const auto megabytes = [](std::size_t bytes) { return static_cast<double>(bytes) / 1048576.0; };
    std::printf("files: %zu\nrows: %zu\nrun: %.3f s\n", files.size(), window.Results().Count(),
                static_cast<double>(runMs) / 1000.0);
    std::printf("result list memory: %.1f MB for %.1f MB of row text (%.2fx)\n",
                megabytes(window.Results().MemoryBytes()), megabytes(textBytes),
                textBytes ? megabytes(window.Results().MemoryBytes()) / megabytes(textBytes) : 0.0);
    // What the blocks' records (where each block came from) add to the rows: their places
    // and the documents' names, against the goal of 16 bytes a block.
    const tallistro::ResultRowsSnapshot rows = window.Results().Snapshot();
    std::size_t blocks = 0;
    std::size_t recordBytes = 0;
    // Each batch of kept rows has its own block sources, and their block counts and capacity bytes
    // are summed over all batches.
    for (std::size_t batch = 0; batch < rows.BatchCount(); ++batch) {
        const tallistro::BlockSources& sources = rows.Batch(batch)->sources();
        blocks += sources.BlockCount();
        recordBytes += sources.CapacityBytes();
    }
    std::printf("records: %zu blocks, %.1f MB, %.1f bytes a block (goal: at most 16)\n", blocks,
                megabytes(recordBytes),
                blocks ? static_cast<double>(recordBytes) / static_cast<double>(blocks) : 0.0);
    std::printf("UI thread busy: %.0f ms of the run\n", uiCpuMs);
    std::printf("longest event-loop block: %lld ms\nstart-up to shown window: %lld ms\n",
                static_cast<long long>(longestGapMs), static_cast<long long>(startupMs));
    return 0;
}
