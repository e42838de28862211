// What the Qt platform services promise that the window's tests cannot see through the
// fakes: where settings live and under which group, which cached workbooks are removed, and
// how the program's CR line breaks reach a message box.

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "QtMessageBoxes.h"
#include "QtSettingsStore.h"
#include "SpreadsheetLauncher.h"
#include "WorkbookFolder.h"

namespace tallistro {
namespace {

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnvironment {
public:
    // The old value and whether the variable was set are taken before qputenv replaces it.
    ScopedEnvironment(const char* name, const QByteArray& value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name)) {
        qputenv(name, value);
    }
    ~ScopedEnvironment() {
        // A variable that was set is restored even when its old value was empty; one that was not
        // set is removed, so later tests see the environment as it was.
        if (m_had) {
            qputenv(m_name, m_old);
        } else {
            qunsetenv(m_name);
        }
    }

private:
    const char* m_name;
    // Tells an unset variable from one set to empty, which qgetenv's empty result alone cannot.
    bool m_had;
    QByteArray m_old;
};

// An absolute XDG_CONFIG_HOME is used as given, while an empty or relative one falls back to
// HOME/.config with the same folder and file beneath.
TEST(SettingsStoreTest, LivesUnderTheConfigHomeOrTheDefault) {
    const ScopedEnvironment home("HOME", "/home/ann");
    struct Case {
        const char* configHome;
        const char* file;
    };
    for (const Case& c : {Case{"/srv/config", "/srv/config/Marrowfen/Tallistro.conf"},
                          Case{"", "/home/ann/.config/Marrowfen/Tallistro.conf"},
                          Case{"relative/config", "/home/ann/.config/Marrowfen/Tallistro.conf"}}) {
        SCOPED_TRACE(c.configHome);
        // Declared inside the loop, so each case's value is undone before the next case sets its
        // own.
        const ScopedEnvironment config("XDG_CONFIG_HOME", c.configHome);
        EXPECT_EQ(QtSettingsStore::DefaultFilePath(), QString::fromUtf8(c.file));
    }
}

TEST(SettingsStoreTest, KeysLiveInTheTallistroGroupAndAreWrittenAtOnce) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Tallistro.conf"));
    QtSettingsStore store(path);
    store.Write(QStringLiteral("Extension"), QStringLiteral("txt"));
    QFile file(path);
    // The file is read while the store still exists, so Write must reach the disk at once rather
    // than when the store is destroyed.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "written before the store is gone";
    // The key is written under the group header, with nothing else in the file.
    EXPECT_EQ(file.readAll(), QByteArray("[Tallistro]\nExtension=txt\n"));
    EXPECT_EQ(store.Read(QStringLiteral("Extension"), QString()), QStringLiteral("txt"));
    EXPECT_EQ(store.Read(QStringLiteral("Missing"), QStringLiteral("fallback")),
              QStringLiteral("fallback"));
}

// A day is the limit: a workbook a day and a minute old goes and one an hour old stays, while a
// text file three days old stays because only workbooks are removed.
TEST(WorkbookFolderTest, RemovesOnlyWorkbooksOlderThanADay) {
    QTemporaryDir dir;
    const WorkbookFolder folder(dir.path());
    const QDateTime now = QDateTime::currentDateTime();
    struct Case {
        const char* name;
        QDateTime modified;
        bool kept;
    };
    const Case cases[] = {
        {"Results-old.xlsx", now.addDays(-2), false},
        {"Results-day-and-a-minute.xlsx", now.addDays(-1).addSecs(-60), false},
        {"Results-hour.xlsx", now.addSecs(-3600), true},
        {"notes-old.txt", now.addDays(-3), true},  // only workbooks are the folder's own
    };
    for (const Case& c : cases) {
        QFile file(dir.filePath(QString::fromUtf8(c.name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.setFileTime(c.modified, QFileDevice::FileModificationTime));
    }
    folder.RemoveOldWorkbooks();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QFile::exists(dir.filePath(QString::fromUtf8(c.name))), c.kept);
    }
}

TEST(MessageBoxTextTest, CarriageReturnsBecomeLineBreaks) {
    struct Case {
        const char* text;
        const char* shown;
    };
    // CR LF and a lone CR each become one LF; CR CR LF is a CR followed by a CR LF and so gives
    // two, and an existing LF is left as it is.
    for (const Case& c :
         {Case{"a\r\nb", "a\nb"}, Case{"a\rb", "a\nb"}, Case{"a\r\rb", "a\n\nb"},
          Case{"a\r\r\nb", "a\n\nb"}, Case{"a\nb", "a\nb"}, Case{"no break", "no break"}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ToDisplayLineBreaks(QString::fromUtf8(c.text)), QString::fromUtf8(c.shown));
    }
}

// The spreadsheet application is started with exactly these arguments (a list, never a
// shell line), whichever name it has on the search path. Stand-in programs record them and
// then fail, so the launch's watch reports the failure, naming the program and its status.
TEST(SpreadsheetLauncherTest, StartsCalcWithANewDocumentFromTheFile) {
    struct Case {
        const char* program;
        QStringList arguments;
    };
    // The space, semicolon and command substitution must reach the program as one unchanged
    // argument, which only a list of arguments guarantees.
    const QString workbook = QStringLiteral("/tmp/a workbook; $(touch x).xlsx");
    for (const Case& c :
         {Case{"soffice", {QStringLiteral("--calc"), QStringLiteral("-n"), workbook}},
          Case{"libreoffice", {QStringLiteral("--calc"), QStringLiteral("-n"), workbook}},
          Case{"localc", {QStringLiteral("-n"), workbook}}}) {
        SCOPED_TRACE(c.program);
        QTemporaryDir bin;
        const QString record = bin.filePath(QStringLiteral("arguments"));
        const QString programPath = bin.filePath(QString::fromUtf8(c.program));
        QFile program(programPath);
        ASSERT_TRUE(program.open(QIODevice::WriteOnly));
        program.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1'\nexit 3\n")
                          .arg(record)
                          .toUtf8());
        program.close();
        program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const ScopedEnvironment path("PATH", bin.path().toUtf8());

        LibreOfficeLauncher launcher;
        QStringList failures;
        launcher.SetLaunchWatchHandler([&](const QString& text) { failures << text; });
        EXPECT_TRUE(launcher.IsAvailable());
        QString error;
        ASSERT_TRUE(launcher.OpenAsNewWorkbook(workbook, error)) << error.toStdString();
        // Waits up to twenty seconds for the watch handler to report that the process ended.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !failures.isEmpty(); }, 20000));
        QCoreApplication::sendPostedEvents(nullptr,
                                           QEvent::DeferredDelete);  // the finished process
        // The report names the full path the program was found at, not just its name, along with
        // its exit status.
        EXPECT_EQ(
            failures,
            QStringList{programPath +
                        QStringLiteral(" ended with exit status 3 while opening the workbook.")});
        QFile recorded(record);
        ASSERT_TRUE(recorded.open(QIODevice::ReadOnly));
        // printf ends every argument with a newline, so the record is the arguments joined by
        // newlines plus a final one.
        EXPECT_EQ(QString::fromUtf8(recorded.readAll()),
                  c.arguments.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    }
}

// With a PATH folder holding nothing, the launcher reports itself unavailable, refuses to open the
// file, and fills in a reason.
TEST(SpreadsheetLauncherTest, SaysSoWhenThereIsNone) {
    QTemporaryDir empty;
    const ScopedEnvironment path("PATH", empty.path().toUtf8());
    LibreOfficeLauncher launcher;
    EXPECT_FALSE(launcher.IsAvailable());
    QString error;
    EXPECT_FALSE(launcher.OpenAsNewWorkbook(QStringLiteral("/tmp/x.xlsx"), error));
    EXPECT_FALSE(error.isEmpty());
}

}  // namespace
}  // namespace tallistro
