// The spreadsheet launch: a program that fails within its first seconds is reported, naming
// it and its exit status, without the window waiting for it.

#include <gtest/gtest.h>

#include <QTest>
#include <QtGlobal>

#include <sys/stat.h>

#include "SpreadsheetLauncher.h"
#include "TempDir.h"

namespace tallistro {
namespace {

TEST(SpreadsheetLaunchTest, AProgramThatFailsAtOnceIsReported) {
    test::TempDir dir;
    const std::string program = dir.Write("soffice", "#!/bin/sh\nexit 3\n");
    ASSERT_EQ(::chmod(program.c_str(), 0755), 0);
    const QByteArray savedPath = qgetenv("PATH");
    qputenv("PATH", QByteArray::fromStdString(dir.path().string()));

    LibreOfficeLauncher launcher;
    EXPECT_TRUE(launcher.IsAvailable());
    QString failure;
    launcher.SetLaunchFailureHandler([&](const QString& text) { failure = text; });
    QString error;
    EXPECT_TRUE(launcher.OpenAsNewWorkbook(QStringLiteral("/tmp/results.xlsx"), error))
        << error.toStdString();
    EXPECT_TRUE(failure.isEmpty()) << "the launch itself does not wait";
    qputenv("PATH", savedPath);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !failure.isEmpty(); }, 10000));
    EXPECT_EQ(failure, QString::fromStdString(program) +
                           " ended with exit status 3 while opening the workbook.");
}

}  // namespace
}  // namespace tallistro
