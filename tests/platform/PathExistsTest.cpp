// The overwrite question's check answers for every name this file system allows.

#include <gtest/gtest.h>

#include <QFile>

#include "PathExists.h"
#include "TempDir.h"

namespace tallistro {
namespace {

// Names that are not UTF-8 are left out: a QString path cannot hold them, so no dialog returns one.
TEST(PathExistsTest, AnswersForEveryLegalName) {
    test::TempDir dir;
    for (const char* name : {"a?b.txt", "*.txt", "[ab].txt", "new\nline.txt", "back\\slash.txt",
                             " lead.txt", "-dash.txt", "~", "caf\xc3\xa9.txt", "tab\there.txt"}) {
        SCOPED_TRACE(name);
        const std::string path = (dir.path() / name).string();
        const QString shown = QFile::decodeName(QByteArray::fromStdString(path));
        EXPECT_FALSE(PathExists(shown)) << "not there yet";
        dir.Write(name, "x");
        EXPECT_TRUE(PathExists(shown));
    }
    EXPECT_TRUE(PathExists(QString::fromStdString(dir.path().string()))) << "a folder counts";
    EXPECT_FALSE(PathExists(QString()));
}

}  // namespace
}  // namespace tallistro
