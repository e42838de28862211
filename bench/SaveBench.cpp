// Fills the window's result list with many rows and saves them through the real window
// (offscreen) as the buttons do: the aligned text file, then optionally the workbook. Prints
// for each what the save cost the window: its time, the UI thread's busy time and the longest
// time the event loop was kept waiting, which is what a user feels as a frozen window.
//
// Usage: tallistro_save_bench [ROWS] [--workbook]   (ROWS defaults to 1,500,000)

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "MainWindowHarness.h"

namespace {

double ThreadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Rows shaped like a run's: blocks of a name, a street and a state line, then an empty row.
tallistro::RowArena MakeRows(std::size_t count) {
    tallistro::RowArena rows;
    std::string line;
    for (std::size_t r = 0; r < count; ++r) {
        switch (r % 4) {
            case 0:
                line = "Contact " + std::to_string(r) + " Smith";
                break;
            case 1:
                line = std::to_string(r % 9000 + 10) + " Elm Street, Apartment " +
                       std::to_string(r % 97);
                break;
            case 2:
                line = "Concord NH 0330" + std::to_string(r % 10);
                break;
            default:
                line.clear();
        }
        rows.AppendRow(line);
    }
    return rows;
}

struct Figures {
    qint64 wallMs = 0;
    double uiBusyMs = 0;
    qint64 longestBlockMs = 0;
    double longestBlockCpuMs = 0;  // the UI thread's own work within that block
};

// Clicks the button and keeps the loop running until the export's closing message. A 5 ms
// heartbeat measures the gaps; the thread's CPU time within the longest one tells the
// window's own work apart from time the system gave to other processes.
Figures TimeExport(tallistro::MainWindow& window, QPushButton& button) {
    Figures figures;
    QElapsedTimer beat;
    double cpuAtBeat = 0;
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    auto onBeat = [&] {
        const qint64 gap = beat.restart();
        const double cpu = ThreadCpuMs();
        if (gap > figures.longestBlockMs) {
            figures.longestBlockMs = gap;
            figures.longestBlockCpuMs = cpu - cpuAtBeat;
        }
        cpuAtBeat = cpu;
    };
    QObject::connect(&heartbeat, &QTimer::timeout, onBeat);
    QSignalSpy finished(&window.Outputs().Export(), &tallistro::BackgroundExport::Finished);
    const double cpuBefore = ThreadCpuMs();
    QElapsedTimer wall;
    wall.start();
    beat.start();
    cpuAtBeat = cpuBefore;
    heartbeat.start(5);
    button.click();  // the click itself counts: it takes the snapshot and starts the worker
    while (finished.isEmpty()) {
        finished.wait(600000);
    }
    heartbeat.stop();
    onBeat();
    figures.wallMs = wall.elapsed();
    figures.uiBusyMs = ThreadCpuMs() - cpuBefore;
    return figures;
}

void Print(const char* what, const Figures& figures) {
    std::printf(
        "%s: %.3f s, UI thread busy %.0f ms, longest event-loop block: %lld ms (%.0f ms of it "
        "the UI thread's own work)\n",
        what, static_cast<double>(figures.wallMs) / 1000.0, figures.uiBusyMs,
        static_cast<long long>(figures.longestBlockMs), figures.longestBlockCpuMs);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    std::size_t rows = 1500000;
    bool workbook = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--workbook") == 0) {
            workbook = true;
        } else if (argv[i][0] >= '1' && argv[i][0] <= '9') {
            rows = std::stoul(argv[i]);
        } else {
            std::fprintf(stderr, "usage: tallistro_save_bench [ROWS] [--workbook]\n");
            return 2;
        }
    }

    tallistro::test::MainWindowHarness h;
    tallistro::MainWindow& window = h.Start();
    window.show();
    window.Results().AppendRows(MakeRows(rows));
    QTest::qWait(500);  // the list's first layout and paint are the run's cost, not the save's
    std::printf("rows: %zu\n", window.Results().Count());

    const std::filesystem::path target = h.cache.path() / "results.txt";
    h.dialogs.saveAnswers = {QString::fromStdString(target.string())};
    Print("text save", TimeExport(window, *h.Button("PushButton2")));
    std::printf("text file: %.1f MB\n",
                static_cast<double>(std::filesystem::file_size(target)) / 1048576.0);
    if (workbook) {
        Print("workbook", TimeExport(window, *h.Button("PushButton12")));
    }
    for (const auto& shown : h.messages.shown) {
        if (shown.kind == tallistro::test::FakeMessageBoxes::Kind::ErrorReport) {
            std::fprintf(stderr, "error: %s\n", qPrintable(shown.text));
            return 1;
        }
    }
    return 0;
}
