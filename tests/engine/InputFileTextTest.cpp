// Choosing the loader from the path, and the text of plain files and pages read from disk
// by the one path from a file to text.

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "FileBytes.h"
#include "FileKind.h"
#include "InputFileText.h"
#include "TempDir.h"

namespace tallistro {
namespace {

// The extension is taken after the last dot anywhere in the path, so a dot in a folder name
// counts. A path with no dot yields the whole path, and a trailing dot yields an empty extension.
// The HTML decision follows from that extension, as "/html pages/list" and "/my.htm files/list"
// show.
TEST(FileKindTest, ExtensionIsTheTextAfterTheLastDotOfTheWholePath) {
    struct Case {
        std::string path;
        std::string extension;
        bool html;
    };
    const Case cases[] = {
        {"", "", false},
        {"/data/list.TXT", "TXT", false},
        {"/data/list.HTML", "HTML", true},
        {"/data/list.shtml", "shtml", true},
        {"/data/list.xhtml", "xhtml", true},
        {"/data/list.htm", "htm", true},
        {"/html pages/list", "/html pages/list", true},
        {"/pages/list", "/pages/list", false},
        {"/my.htm files/list.txt", "txt", false},
        {"/my.htm files/list", "htm files/list", true},
        {".htmlrc", ".htmlrc", true},
        {"a.", "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetFileExtension(c.path), c.extension) << c.path;
        EXPECT_EQ(IsHtmlFile(GetFileExtension(c.path)), c.html) << c.path;
    }
}

// Plain text has LF turned into CRLF. An HTML file goes through page text, where <br> gives a
// CRLF. Each readable file counts as one document, an empty file included.
TEST(InputFileTextTest, ReadsPlainAndHtmlFiles) {
    test::TempDir dir;
    const struct {
        const char* name;
        const char* bytes;
        const char* text;
    } cases[] = {
        {"list.txt", "Ann\nDover DE 19901\n", "Ann\r\nDover DE 19901\r\n"},
        {"list.HTML", "<p>Ann<br>Dover DE 19901</p>", "Ann\r\nDover DE 19901"},
        {"empty.txt", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const test::InputFileText read = test::ReadInputFileText(dir.Write(c.name, c.bytes));
        EXPECT_EQ(read.text, c.text);
        EXPECT_EQ(read.error, "");
        EXPECT_EQ(read.documents, 1u) << "an empty file is one empty document";
    }
}

// A 200,000-byte text with no line breaks comes back byte for byte, including tokens near both
// ends.
TEST(InputFileTextTest, LargeFileIsReadWhole) {
    test::TempDir dir;
    std::string bytes(200000, 'x');
    bytes.replace(10, 4, " NH ");
    bytes.replace(199990, 4, " WY ");
    const test::InputFileText read = test::ReadInputFileText(dir.Write("big.txt", bytes));
    EXPECT_EQ(read.text, bytes);
    EXPECT_EQ(read.error, "");
}

// A read into memory handed back from an earlier text holds exactly the new file: none of the
// earlier text's bytes past the new end, whether the earlier text was longer or shorter.
TEST(InputFileTextTest, ReadIntoHandedBackMemoryHoldsOnlyTheNewFile) {
    test::TempDir dir;
    struct Case {
        const char* name;
        std::size_t earlier;
        std::size_t next;
    };
    const Case cases[] = {
        {"shorter file after a longer text", 100000, 5000},
        {"longer file after a shorter text", 5000, 100000},
        {"same length", 4096, 4096},
        {"empty file", 70000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string earlier(c.earlier, 'e');
        // The address is recorded so the read can be checked to have landed in this same buffer.
        const char* earlierMemory = earlier.data();
        std::string bytes(c.next, 'n');
        if (!bytes.empty()) {
            bytes.back() = '\n';
        }
        const std::string path = dir.Write(std::string(c.name) + ".txt", bytes);
        // A thread of its own: what a thread keeps for its next read is the thread's.
        std::thread([&] {
            // Hands the earlier buffer to this thread for its next ReadFileBytes call.
            ReuseForNextRead(std::move(earlier));
            const std::string read = ReadFileBytes(path);
            EXPECT_EQ(read, bytes);
            // Reuse is expected only when the earlier buffer is at least one byte longer than the
            // new file. For example, 100,000 against 5,000 and 70,000 against 0 qualify, but 4,096
            // against 4,096 does not.
            if (c.next + 1 <= c.earlier) {
                EXPECT_EQ(read.data(), earlierMemory) << "the handed-back memory was not read into";
            }
        }).join();
    }
}

TEST(InputFileTextTest, FailuresNameThePathAndTheReason) {
    test::TempDir dir;
    const std::string missing = (dir.path() / "missing.txt").string();
    // The folder's name ends in .htm, so it is chosen as a page, yet reading it still fails as a
    // directory.
    const std::string folder = dir.MakeFolder("folder.htm");
    // Every failure counts zero documents. A missing error is turned into "no error" so the
    // mismatch shows up readably.
    const auto messageOf = [](const std::string& path) {
        const test::InputFileText read = test::ReadInputFileText(path);
        EXPECT_EQ(read.documents, 0u) << path;
        return read.error.empty() ? std::string("no error") : read.error;
    };
    // The message is the path, a colon, and the system's reason text.
    EXPECT_EQ(messageOf(missing), missing + ": No such file or directory");
    EXPECT_EQ(messageOf(folder), folder + ": Is a directory");
    // A missing page reports the same reason as a missing plain file.
    EXPECT_EQ(messageOf(dir.path().string() + "/gone.html"),
              dir.path().string() + "/gone.html: No such file or directory");
}

}  // namespace
}  // namespace tallistro
