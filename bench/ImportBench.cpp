// Imports a folder tree into the input list the way the folder button does (offscreen, the walk
// on a worker, the rows appended on the UI thread) and prints the time and the longest
// event-loop block.
//
// Usage: tallistro_import_bench FOLDER

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>

#include "BackgroundWalk.h"
#include "FileSystem.h"
#include "FolderImport.h"
#include "InputListModel.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: tallistro_import_bench FOLDER\n");
        return 2;
    }
    tallistro::InputListModel list;
    tallistro::PosixFileSystem fileSystem;

    QElapsedTimer beat;
    qint64 longestGapMs = 0;
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    QObject::connect(&heartbeat, &QTimer::timeout,
                     [&] { longestGapMs = std::max(longestGapMs, beat.restart()); });

    QElapsedTimer importTime;
    tallistro::BackgroundWalk walks;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QTimer::singleShot(0, [&] {
        beat.start();
        heartbeat.start(5);
        importTime.start();
        walks.Start(
            [&](tallistro::FoundRows& found, tallistro::BackgroundWalk::Result&) {
                tallistro::WalkRows(folder, QStringLiteral("*.*"), fileSystem, nullptr, &found);
            },
            [&](std::vector<QString>& rows) { list.Append(rows); },
            [&](tallistro::BackgroundWalk::Result&) {
                const qint64 elapsed = importTime.elapsed();
                longestGapMs = std::max(longestGapMs, beat.elapsed());
                std::printf("files: %d\nimport: %.3f s\nlongest event-loop block: %lld ms\n",
                            list.Count(), static_cast<double>(elapsed) / 1000.0,
                            static_cast<long long>(longestGapMs));
                QCoreApplication::quit();
            });
    });
    return application.exec();
}
