// The aligned text file, byte for byte, its progress, and failures that must not lose data.

#include <gtest/gtest.h>

#include <filesystem>

#include "AlignedTextExport.h"
#include "ScriptedList.h"
#include "TempDir.h"

namespace tallistro {
namespace {

using test::ScriptedList;

// Checks SaveAlignedText, which writes a list's checked rows as a text table: each cell is padded
// with blanks to its column's width in characters, followed by a tab, and each line ends in CRLF.
// Saved writes a list into a temporary folder and returns the file's bytes. RecordingExport
// captures the progress calls so that their exact sequence can be compared. The failure test
// requires that a write error is reported as "path: reason", that an existing file is left
// untouched, that no temporary file is left behind, and that the progress bar ends idle without
// showing "Done.".
std::string Saved(const ListSource& list) {
    test::TempDir dir;
    const std::string path = (dir.path() / "out.txt").string();
    std::string error;
    EXPECT_TRUE(SaveAlignedText(list, path, nullptr, error)) << error;
    return test::ReadAll(path);
}

// Widths count the header too. "Concord NH 03301" has 16 characters, so "Results" is padded to 16.
// For "ab", the 7-character header sets the width. An empty list gives the header with no padding.
TEST(AlignedTextExportTest, WritesTheExactFormat) {
    ScriptedList example;
    example.Add({"John Smith"});
    example.Add({"Concord NH 03301"});
    example.Add({""});
    EXPECT_EQ(Saved(example),
              "Results         \t\r\nJohn Smith      \t\r\nConcord NH 03301\t\r\n"
              "                \t\r\n");

    EXPECT_EQ(Saved(ScriptedList()), "Results\t\r\n") << "an empty list gives the header alone";

    ScriptedList narrow;
    narrow.Add({"ab"});
    EXPECT_EQ(Saved(narrow), "Results\t\r\nab     \t\r\n");

    ScriptedList unchecked;
    unchecked.Add({"short"});
    unchecked.Add({"a much longer unchecked row"}, false);
    // The unchecked row has 27 characters, so the header and "short" are padded to 27, yet that
    // row itself is not written.
    EXPECT_EQ(Saved(unchecked),
              "Results                    \t\r\nshort                      \t\r\n")
        << "unchecked rows widen the column but are not written";

    ScriptedList characters;
    characters.Add({"Caf\xC3\xA9 \xE2\x82\xAC"});  // 6 characters, 9 bytes
    EXPECT_EQ(Saved(characters), "Results\t\r\nCaf\xC3\xA9 \xE2\x82\xAC \t\r\n")
        << "widths count characters";

    ScriptedList columns;
    columns.headers = {"Name", "City"};
    columns.Add({"Ann", "Dover DE"});
    columns.Add({"Barbara", ""});
    // The columns take the widths 7 ("Barbara") and 8 ("Dover DE"), and an empty cell becomes
    // blanks of its column's width.
    EXPECT_EQ(Saved(columns),
              "Name   \tCity    \t\r\nAnn    \tDover DE\t\r\nBarbara\t        \t\r\n");
}

// Records every progress call in order, so tests can compare the full sequence.
class RecordingExport final : public ExportProgress {
public:
    void SetPosition(double percent) override { positions.push_back(percent); }
    void SetText(const std::string& text) override { texts.push_back(text); }
    std::vector<double> positions;
    std::vector<std::string> texts;
};

TEST(AlignedTextExportTest, DrivesTheProgressBar) {
    ScriptedList list;
    for (int r = 0; r < 3000; ++r) {
        list.Add({"row"});
    }
    test::TempDir dir;
    RecordingExport progress;
    std::string error;
    ASSERT_TRUE(SaveAlignedText(list, (dir.path() / "list.txt").string(), &progress, error));
    // The text is set three times before the rows, then once per 1000 rows with the count, then
    // "Done." and finally "Progress Bar" for idle.
    EXPECT_EQ(progress.texts,
              (std::vector<std::string>{"Writing file: list.txt", "Writing file: list.txt",
                                        "Writing file: list.txt", "Writing file: list.txt (1000)",
                                        "Writing file: list.txt (2000)",
                                        "Writing file: list.txt (3000)", "Done.", "Progress Bar"}));
    // The positions are three before the rows, one per row, and two after; the last, 0, resets the
    // bar.
    ASSERT_EQ(progress.positions.size(), 3u + 3000u + 2u);
    EXPECT_EQ(progress.positions[0], 1);
    // The first row sits at position index 3: (1 + 1) / 3000 * 100, about 0.0667 percent.
    EXPECT_EQ(progress.positions[3], 2.0 / 3000 * 100)
        << "row 1 with N = 3000 is placed at (1 + 1) / N";
    EXPECT_EQ(progress.positions.back(), 0);
}

TEST(AlignedTextExportTest, FailedWritesLeaveTheOldFileAndNoLitter) {
    test::TempDir dir;
    ScriptedList list;
    list.Add({"Concord NH 03301"});
    std::string error;
    const std::string missingFolder = (dir.path() / "no-such-folder" / "out.txt").string();
    EXPECT_FALSE(SaveAlignedText(list, missingFolder, nullptr, error));
    // A missing folder is reported as the path, ": ", then the system's error text.
    EXPECT_EQ(error, missingFolder + ": No such file or directory");

    // A folder with a file in it cannot be replaced: the rename fails after the whole write.
    const std::string occupied = dir.MakeFolder("occupied");
    dir.Write("occupied/keep.txt", "old");
    RecordingExport progress;
    EXPECT_FALSE(SaveAlignedText(list, occupied, &progress, error));
    EXPECT_EQ(error.rfind(occupied + ": ", 0), 0u) << error;
    EXPECT_EQ(test::ReadAll(occupied + "/keep.txt"), "old");
    EXPECT_EQ(progress.texts.back(), "Progress Bar") << "the bar is back at idle";
    EXPECT_NE(progress.texts[progress.texts.size() - 2], "Done.") << "no success is claimed";
    // Only "occupied" may remain in the temporary folder.
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        ++entries;
    }
    EXPECT_EQ(entries, 1) << "no temporary file is left behind";
}

TEST(AlignedTextExportTest, FileNameIsTheTextAfterTheLastSeparator) {
    EXPECT_EQ(GetFileName("/home/ann/out.txt"), "out.txt");
    EXPECT_EQ(GetFileName("out"), "out");
    // A path ending in a separator has an empty file name.
    EXPECT_EQ(GetFileName("/home/ann/"), "");
}

}  // namespace
}  // namespace tallistro
