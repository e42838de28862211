// The spreadsheet launch: a program that fails within its first seconds is reported, naming
// it and its exit status, without the window waiting for it; the watch's end is told once.

#include <gtest/gtest.h>

#include <QTest>
#include <QtGlobal>

#include <sys/stat.h>

#include "SpreadsheetLauncher.h"
#include "TempDir.h"

namespace tallistro {
namespace {

// The watch ends once, without the window waiting: with the failure, or with an empty text for
// a program that ended well.
TEST(SpreadsheetLaunchTest, TheWatchEndsOnceWithTheProgramsOutcome) {
    struct Case {
        const char* name;
        const char* script;
        const char* failure;  // after the program's path
    };
    for (const Case& c : {
             Case{"fails at once", "#!/bin/sh\nexit 3\n",
                  " ended with exit status 3 while opening the workbook."},
             Case{"killed", "#!/bin/sh\nkill -9 $$\n",
                  " stopped abnormally while opening the workbook."},
             Case{"ends well", "#!/bin/sh\nexit 0\n", nullptr},
         }) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const std::string program = dir.Write("soffice", c.script);
        ASSERT_EQ(::chmod(program.c_str(), 0755), 0);
        const QByteArray savedPath = qgetenv("PATH");
        qputenv("PATH", QByteArray::fromStdString(dir.path().string()));

        LibreOfficeLauncher launcher;
        EXPECT_TRUE(launcher.IsAvailable());
        QStringList ends;
        launcher.SetLaunchWatchHandler([&](const QString& failure) { ends << failure; });
        QString error;
        EXPECT_TRUE(launcher.OpenAsNewWorkbook(QStringLiteral("/tmp/results.xlsx"), error))
            << error.toStdString();
        EXPECT_TRUE(ends.isEmpty()) << "the launch itself does not wait";
        qputenv("PATH", savedPath);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !ends.isEmpty(); }, 10000));
        EXPECT_EQ(ends,
                  QStringList{c.failure ? QString::fromStdString(program) + c.failure : QString()});
    }
}

}  // namespace
}  // namespace tallistro
