// The overwrite question's check answers for every name this file system allows.

#include <gtest/gtest.h>

#include <QFile>

#include "FileExistsByDate.h"
#include "TempDir.h"

namespace tallistro {
namespace {

TEST(FileExistsByDateTest, AnswersForEveryLegalName) {
    test::TempDir dir;
    // Each name holds characters that a shell, a glob or an option parser treats specially,
    // control characters, or bytes beyond ASCII, and each must read as absent before it is written
    // and present after.
    for (const char* name :
         {"a?b.txt", "*.txt", "[ab].txt", "new\nline.txt", "back\\slash.txt", " lead.txt",
          "-dash.txt", "~", "caf\xc3\xa9.txt", "odd\xff.txt", "tab\there.txt"}) {
        SCOPED_TRACE(name);
        const std::string path = (dir.path() / name).string();
        // Decoded with the local file name encoding, the way a dialog's QString would hold it.
        const QString shown = QFile::decodeName(QByteArray::fromStdString(path));
        EXPECT_FALSE(FileExistsByDate(shown)) << "not there yet";
        dir.Write(name, "x");
        EXPECT_TRUE(FileExistsByDate(shown));
    }
    EXPECT_TRUE(FileExistsByDate(QString::fromStdString(dir.path().string()))) << "a folder counts";
    EXPECT_FALSE(FileExistsByDate(QString()));
}

}  // namespace
}  // namespace tallistro
