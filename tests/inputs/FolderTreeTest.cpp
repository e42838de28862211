// The folder walk: row order, the skip rules, links that loop, and folders that refuse.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "FolderTree.h"
#include "TempDir.h"

namespace tallistro {
namespace {

// Checks ListFolderTree, which walks a folder tree level by level and returns the matching file
// paths. Each level's names come in byte order, and rows for shallower levels come before rows for
// deeper ones. The first tests use a real temporary folder through PosixFileSystem, with symbolic
// links, a FIFO, and names that are not valid UTF-8. ScriptedFileSystem then stands in for the
// disk so that refused, system, over-long and oddly named folders can be staged, and the test
// checks what the walk reports through WalkOptions' left-out list and its per-file callback. The
// remaining tests cover pattern matching and CollapseSeparators.
class FolderTreeTest : public ::testing::Test {
protected:
    // Strips the temporary folder prefix so that expectations stay stable. Paths outside that
    // folder are returned unchanged.
    std::vector<std::string> Relative(const std::vector<std::string>& paths) const {
        std::vector<std::string> out;
        const std::string prefix = m_dir.path().string() + "/";
        for (const std::string& path : paths) {
            // rfind with start position 0 only matches at the front, so this is a starts-with
            // test.
            out.push_back(path.rfind(prefix, 0) == 0 ? path.substr(prefix.size()) : path);
        }
        return out;
    }

    test::TempDir m_dir;
    PosixFileSystem m_fileSystem;
};

// The expected lists show that ~lock.txt, .hidden.txt, the FIFO and everything through the
// Sub1/loop link produce no rows. The file in .hiddendir and both links to b.txt do produce rows.
// Order is byte order within a level, so ".link" sorts before "A", and "Sub1" before "sub2".
TEST_F(FolderTreeTest, ListsLevelByLevelSortedAndSkipsWhatItShould) {
    for (const char* file :
         {"top/b.txt", "top/A.txt", "top/c.html", "top/noext", "top/~lock.txt", "top/.hidden.txt",
          "top/sub2/z.txt", "top/Sub1/y.txt", "top/Sub1/deep/x.txt", "top/sub2/deeper/w.TXT",
          "top/.hiddendir/v.txt"}) {
        m_dir.Write(file, "x");
    }
    const std::filesystem::path top = m_dir.path() / "top";
    std::filesystem::create_directory_symlink(top, top / "Sub1" / "loop");   // back to the top
    std::filesystem::create_symlink(top / "b.txt", top / "link-to-b.txt");   // links to files count
    std::filesystem::create_symlink(top / "b.txt", top / ".link-to-b.txt");  // hidden links too
    ::mkfifo((top / "pipe.txt").c_str(), 0600);                              // not a regular file

    EXPECT_EQ(Relative(ListFolderTree(top.string(), "*.*", m_fileSystem)),
              (std::vector<std::string>{"top/.link-to-b.txt", "top/A.txt", "top/b.txt",
                                        "top/c.html", "top/link-to-b.txt", "top/noext",
                                        "top/.hiddendir/v.txt", "top/Sub1/y.txt", "top/sub2/z.txt",
                                        "top/Sub1/deep/x.txt", "top/sub2/deeper/w.TXT"}));
    // "*.txt" drops c.html and noext but keeps w.TXT. The trailing "/" on the top folder must not
    // double the separator in the returned paths.
    EXPECT_EQ(Relative(ListFolderTree(top.string() + "/", "*.txt", m_fileSystem)),
              (std::vector<std::string>{"top/.link-to-b.txt", "top/A.txt", "top/b.txt",
                                        "top/link-to-b.txt", "top/.hiddendir/v.txt",
                                        "top/Sub1/y.txt", "top/sub2/z.txt", "top/Sub1/deep/x.txt",
                                        "top/sub2/deeper/w.TXT"}))
        << "a trailing separator is collapsed and patterns ignore letter case";
}

// Without options, names that are not valid UTF-8 or that hold control characters are dropped. A
// dropped folder takes its contents with it, so inside.txt never appears. "?" in a name is an
// ordinary character here.
TEST_F(FolderTreeTest, NamesThatCannotBeShownAreSkipped) {
    m_dir.Write("t/ok?.txt", "x");
    m_dir.Write("t/bad\x01name.txt", "x");
    m_dir.Write("t/latin\xE9.txt", "x");
    m_dir.Write("t/caf\xC3\xA9.txt", "x");
    m_dir.Write(
        "t/odd\xE9"
        "dir/inside.txt",
        "x");
    EXPECT_EQ(Relative(ListFolderTree((m_dir.path() / "t").string(), "*.*", m_fileSystem)),
              (std::vector<std::string>{"t/caf\xC3\xA9.txt", "t/ok?.txt"}));
}

TEST_F(FolderTreeTest, MissingFolderGivesNothing) {
    EXPECT_TRUE(ListFolderTree((m_dir.path() / "none").string(), "*.*", m_fileSystem).empty());
}

// A scripted tree: folders that refuse to be listed lose their whole subtree.
class ScriptedFileSystem final : public FileSystem {
public:
    // Listing a folder missing from this map, and not refused, throws from at(), so every folder
    // the walk reaches must be scripted.
    std::map<std::string, std::vector<FolderEntry>> folders;
    // A refused folder fails with errno EACCES, which the left-out descriptions show as
    // "Permission denied".
    std::vector<std::string> refused;

    std::vector<std::string> systemFolders;

    std::optional<std::vector<FolderEntry>> ListFolder(const std::string& folder) override {
        if (std::find(refused.begin(), refused.end(), folder) != refused.end()) {
            errno = EACCES;
            return std::nullopt;
        }
        return folders.at(folder);
    }
    bool IsSystemFolder(const std::string& path) override {
        return std::find(systemFolders.begin(), systemFolders.end(), path) != systemFolders.end();
    }
    // Scripted folders count as folders, and every other path counts as an openable file.
    bool IsFolderPath(const std::string& path) override { return folders.count(path) != 0; }
    bool CanOpenFile(const std::string& path) override { return folders.count(path) == 0; }

    static FolderEntry File(const char* name) { return {name, false, false, true}; }
    static FolderEntry Folder(const char* name) { return {name, true, false, false}; }
    // These helpers differ only in the three flags. Special sets all three false and stands for
    // entries such as pipes, which are reported as "not a regular file".
    static FolderEntry Special(const char* name) { return {name, false, false, false}; }
};

// A 4100-character folder name makes the walk report "File name too long". The left-out list holds
// only what the walk's own filters do not already drop: pipe.doc fails the pattern, while
// ~lock.txt, .hidden-pipe.txt and the system folder proc under /r are not reported. With
// keepOddNames false, each odd name is reported instead of returned.
TEST(FolderTreeScriptedTest, ReportsWhatItLeavesOutBeyondItsFilters) {
    ScriptedFileSystem fs;
    const std::string deep = "/r/" + std::string(4100, 'd');
    fs.folders["/r"] = {ScriptedFileSystem::File("a.txt"),
                        ScriptedFileSystem::File("odd\xff.txt"),
                        ScriptedFileSystem::File("line\nbreak.txt"),
                        ScriptedFileSystem::Special("pipe.txt"),
                        ScriptedFileSystem::Special(".hidden-pipe.txt"),
                        ScriptedFileSystem::Special("pipe.doc"),
                        ScriptedFileSystem::File("~lock.txt"),
                        ScriptedFileSystem::Folder("locked"),
                        ScriptedFileSystem::Folder("proc"),
                        ScriptedFileSystem::Folder("odd\x1b[1m"),
                        ScriptedFileSystem::Folder(std::string(4100, 'd').c_str())};
    fs.folders["/r/locked"] = {ScriptedFileSystem::File("secret.txt")};
    fs.folders["/r/proc"] = {ScriptedFileSystem::File("kmsg")};
    fs.folders["/r/odd\x1b[1m"] = {ScriptedFileSystem::File("in-odd.txt")};
    fs.folders[deep] = {ScriptedFileSystem::File("deep.txt")};
    fs.refused = {"/r/locked"};
    fs.systemFolders = {"/r/proc"};

    struct Case {
        const char* name;
        bool keepOddNames;
        std::vector<std::string> files;
        std::vector<std::string> leftOut;
    };
    const Case cases[] = {
        {"names kept (the command)",
         true,
         {"/r/a.txt", "/r/line\nbreak.txt", "/r/odd\xff.txt", "/r/odd\x1b[1m/in-odd.txt"},
         {deep + ": File name too long", "/r/locked: Permission denied",
          "/r/pipe.txt: not a regular file"}},
        {"names that cannot be shown left out (the window)",
         false,
         {"/r/a.txt"},
         {"/r/odd\x1b[1m: the name is not valid UTF-8 or holds control characters",
          deep + ": File name too long", "/r/locked: Permission denied",
          "/r/line\nbreak.txt: the name is not valid UTF-8 or holds control characters",
          "/r/odd\xff.txt: the name is not valid UTF-8 or holds control characters",
          "/r/pipe.txt: not a regular file"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<LeftOutEntry> leftOut;
        // The callback receives each file during the walk, and the test requires the same files in
        // the same order as the returned list.
        std::vector<std::string> handedOn;  // as found, before the walk returns
        EXPECT_EQ(
            ListFolderTree("/r", "*.txt", fs, {},
                           WalkOptions{c.keepOddNames, &leftOut,
                                       [&](const std::string& file) { handedOn.push_back(file); }}),
            c.files);
        EXPECT_EQ(handedOn, c.files);
        std::vector<std::string> described;
        for (const LeftOutEntry& entry : leftOut) {
            described.push_back(DescribeLeftOut(entry));
        }
        EXPECT_EQ(described, c.leftOut);
    }

    std::vector<LeftOutEntry> leftOut;
    // Named as the walk's own root, a system folder yields no files and one left-out entry.
    EXPECT_TRUE(ListFolderTree("/r/proc", "*.*", fs, {}, WalkOptions{true, &leftOut, {}}).empty());
    ASSERT_EQ(leftOut.size(), 1u);
    EXPECT_EQ(DescribeLeftOut(leftOut[0]), "/r/proc: a system folder, not read")
        << "named on its own, it is said";
}

// The refused folder's whole subtree, inner/x included, is gone while its siblings are still
// listed. A refused root gives an empty result rather than an error.
TEST(FolderTreeScriptedTest, RefusedFoldersAreSkippedSilently) {
    ScriptedFileSystem fs;
    fs.folders["/r"] = {ScriptedFileSystem::File("f1"), ScriptedFileSystem::Folder("locked"),
                        ScriptedFileSystem::Folder("open")};
    fs.folders["/r/locked"] = {ScriptedFileSystem::File("secret"),
                               ScriptedFileSystem::Folder("inner")};
    fs.folders["/r/locked/inner"] = {ScriptedFileSystem::File("x")};
    fs.folders["/r/open"] = {ScriptedFileSystem::File("f2")};
    fs.refused = {"/r/locked"};
    EXPECT_EQ(ListFolderTree("/r", "*.*", fs), (std::vector<std::string>{"/r/f1", "/r/open/f2"}));
    fs.refused = {"/r"};
    EXPECT_TRUE(ListFolderTree("/r", "*.*", fs).empty());
}

TEST(FolderTreeScriptedTest, YieldsForEveryFolderAndSubfolder) {
    ScriptedFileSystem fs;
    fs.folders["/r"] = {ScriptedFileSystem::Folder("a"), ScriptedFileSystem::Folder("b")};
    fs.folders["/r/a"] = {};
    fs.folders["/r/b"] = {};
    int yields = 0;
    ListFolderTree("/r", "*.*", fs, [&] { ++yields; });
    // The count is 3 folder listings, plus 2 subfolders seen, plus 3 folders' files taken, which
    // makes 8.
    EXPECT_EQ(yields, 8) << "three folders listed, two subfolders seen, three folders' files taken";
}

// The cases show that "*.*" matches names without a dot, that letter case is ignored, that "*.htm"
// does not match ".html", and that a blank in a pattern must be matched literally.
TEST(PatternTest, MatchesLikeTheFileSearch) {
    struct Case {
        const char* name;
        const char* pattern;
        bool matches;
    };
    const Case cases[] = {
        {"a.txt", "*.*", true},   {"noext", "*.*", true},        {"a.txt", "*.txt", true},
        {"A.TXT", "*.txt", true}, {"a.txt.bak", "*.txt", false}, {"a.html", "*.htm", false},
        {"a.htm", "*.htm", true}, {"ab.c", "?b.*", true},        {"b.c", "?b.*", false},
        {"x", "*", true},         {"a.txt", "* .txt", false},    {"a..txt", "*.txt", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MatchesPattern(c.name, c.pattern), c.matches) << c.name << " ~ " << c.pattern;
    }
}

TEST(PatternTest, AnyOfSeveralPatternsMatches) {
    const std::vector<std::string> patterns{"*.pdf", "*.docx"};
    EXPECT_TRUE(MatchesAnyPattern("a.PDF", patterns));
    EXPECT_TRUE(MatchesAnyPattern("b.docx", patterns));
    EXPECT_FALSE(MatchesAnyPattern("c.doc", patterns));
    // An empty pattern list matches nothing.
    EXPECT_FALSE(MatchesAnyPattern("d.pdf", {}));
}

// A single left-to-right pass turns each "//" pair into "/", without re-checking the result. So
// "///" becomes "/" + "/" = "//", and "////" becomes "//" as well.
TEST(PathCleanupTest, CollapsesPairsOfSeparatorsInOnePass) {
    EXPECT_EQ(CollapseSeparators("/a//b"), "/a/b");
    EXPECT_EQ(CollapseSeparators("/a///b"), "/a//b");
    EXPECT_EQ(CollapseSeparators("/a////b"), "/a//b");
    EXPECT_EQ(CollapseSeparators("//a"), "/a");
    EXPECT_EQ(CollapseSeparators("/home/x"), "/home/x");
}

}  // namespace
}  // namespace tallistro
