// Saving to every kind of target a user can name: links, devices, FIFOs, write-protected
// files, long names, and a save stopped by a signal.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "AtomicFile.h"
#include "TempDir.h"

namespace tallistro {
namespace {

namespace fs = std::filesystem;

// Save runs Open, puts the bytes in through Write or, for Fill::ByName, through a stream opened on
// TemporaryPath, then Commit; it returns false with the error of the first step that fails.
bool Save(const std::string& path, std::string_view bytes, std::string& error,
          AtomicFile::Fill fill = AtomicFile::Fill::ByWrite) {
    AtomicFile file;
    if (!file.Open(path, error, fill)) {
        return false;
    }
    if (fill == AtomicFile::Fill::ByName) {
        std::ofstream(file.TemporaryPath(), std::ios::binary) << bytes;
    } else if (!file.Write(bytes, error)) {
        return false;
    }
    return file.Commit(error);
}

// Names in the folder that look like temporary files.
int Leftovers(const fs::path& folder) {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        // Every test expects no such name to remain after a save or a failed save.
        count += entry.path().filename().string().find(".tmp-") != std::string::npos ? 1 : 0;
    }
    return count;
}

mode_t ModeOf(const std::string& path) {
    struct stat info {};
    // lstat reports a link itself, not the file it leads to, so the checks below can see that
    // links are still links.
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode;
}

TEST(AtomicFileTest, SavesToEveryKindOfTarget) {
    struct Case {
        const char* name;
        // Prepares the folder and returns the path to save to.
        std::function<std::string(const test::TempDir&)> prepare;
        // Checks the folder after the save.
        std::function<void(const test::TempDir&, const std::string&)> check;
    };
    const Case cases[] = {
        {"new file", [](const test::TempDir& dir) { return (dir.path() / "new.txt").string(); },
         [](const test::TempDir&, const std::string& path) {
             EXPECT_EQ(test::ReadAll(path), "rows");
             // The umask can only be read by setting it, so it is set to 0 and put back at once; a
             // new file must get 0666 less the mask, 0644 under a mask of 022.
             const mode_t mask = ::umask(0);
             ::umask(mask);
             EXPECT_EQ(ModeOf(path) & 07777, 0666 & ~mask);
         }},
        {"existing file keeps its permission bits",
         [](const test::TempDir& dir) {
             const std::string path = dir.Write("old.txt", "old");
             ::chmod(path.c_str(), 0640);
             return path;
         },
         [](const test::TempDir&, const std::string& path) {
             EXPECT_EQ(test::ReadAll(path), "rows");
             EXPECT_EQ(ModeOf(path) & 07777, 0640u);
         }},
        {"symbolic link: the linked file is replaced, the link kept",
         [](const test::TempDir& dir) {
             const std::string real = dir.Write("real.txt", "old");
             ::chmod(real.c_str(), 0600);
             fs::create_directory_symlink(dir.path(), dir.path() / "sub");
             fs::create_symlink("real.txt", dir.path() / "hop.txt");
             fs::create_symlink("sub/hop.txt", dir.path() / "link.txt");
             return (dir.path() / "link.txt").string();
         },
         [](const test::TempDir& dir, const std::string& path) {
             EXPECT_TRUE(S_ISLNK(ModeOf(path)));
             EXPECT_TRUE(S_ISLNK(ModeOf((dir.path() / "hop.txt").string())));
             EXPECT_EQ(test::ReadAll((dir.path() / "real.txt").string()), "rows");
             EXPECT_EQ(ModeOf((dir.path() / "real.txt").string()) & 07777, 0600u);
         }},
        {"dangling link: the file it names is created",
         [](const test::TempDir& dir) {
             // The link's relative target resolves in the link's folder, so made.txt must appear
             // next to it.
             fs::create_symlink("made.txt", dir.path() / "link.txt");
             return (dir.path() / "link.txt").string();
         },
         [](const test::TempDir& dir, const std::string& path) {
             EXPECT_TRUE(S_ISLNK(ModeOf(path)));
             EXPECT_EQ(test::ReadAll((dir.path() / "made.txt").string()), "rows");
         }},
        {"device: written straight through",
         [](const test::TempDir&) { return std::string("/dev/null"); },
         [](const test::TempDir&, const std::string& path) { EXPECT_TRUE(S_ISCHR(ModeOf(path))); }},
        {"name of 255 bytes",
         [](const test::TempDir& dir) {
             // 251 + 4 = 255 bytes, the usual name limit on Linux filesystems, so the save must
             // succeed with no room to add anything to this name.
             return (dir.path() / std::string(251, 'n')).string() + ".txt";
         },
         [](const test::TempDir&, const std::string& path) {
             EXPECT_EQ(test::ReadAll(path), "rows");
         }},
        {"name of 250 bytes, the last letters beyond ASCII",
         [](const test::TempDir& dir) {
             // 240 bytes plus five two-byte sequences make 250 bytes.
             std::string name(240, 'n');
             for (int i = 0; i < 5; ++i) {
                 name += "\xc3\xa9";
             }
             return (dir.path() / name).string();
         },
         [](const test::TempDir&, const std::string& path) {
             EXPECT_EQ(test::ReadAll(path), "rows");
         }},
    };
    for (const Case& c : cases) {
        // Each case runs with both ways of filling, each time in a fresh folder.
        for (const AtomicFile::Fill fill : {AtomicFile::Fill::ByWrite, AtomicFile::Fill::ByName}) {
            SCOPED_TRACE(std::string(c.name) +
                         (fill == AtomicFile::Fill::ByName ? ", filled by name" : ""));
            test::TempDir dir;
            const std::string path = c.prepare(dir);
            std::string error;
            EXPECT_TRUE(Save(path, "rows", error, fill)) << error;
            c.check(dir, path);
            EXPECT_EQ(Leftovers(dir.path()), 0);
        }
    }
}

TEST(AtomicFileTest, WritesIntoAFifoWithoutReplacingIt) {
    for (const AtomicFile::Fill fill : {AtomicFile::Fill::ByWrite, AtomicFile::Fill::ByName}) {
        test::TempDir dir;
        const std::string fifo = (dir.path() / "pipe").string();
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        std::string received;
        // Opening a FIFO for writing blocks until a reader opens it, so the reader runs on its own
        // thread before the save.
        std::thread reader([&] { received = test::ReadAll(fifo); });
        std::string error;
        EXPECT_TRUE(Save(fifo, "rows through a pipe", error, fill)) << error;
        reader.join();
        EXPECT_EQ(received, "rows through a pipe");
        // The FIFO must still be a FIFO afterwards, not renamed over.
        EXPECT_TRUE(S_ISFIFO(ModeOf(fifo)));
        EXPECT_EQ(Leftovers(dir.path()), 0);
    }
}

TEST(AtomicFileTest, RefusesTargetsItMustNotReplace) {
    test::TempDir dir;
    const std::string protectedFile = dir.Write("protected.txt", "keep");
    ::chmod(protectedFile.c_str(), 0444);
    const std::string folder = dir.MakeFolder("folder");
    // A save through this link must fail as the file itself does, and the error names the path as
    // given.
    fs::create_symlink("protected.txt", dir.path() / "to-protected");
    // 256 bytes is one past the usual 255-byte limit for a name.
    const std::string tooLong = (dir.path() / std::string(256, 'n')).string();
    struct Case {
        const char* name;
        std::string path;
        std::string error;
    };
    const Case cases[] = {
        {"write-protected file", protectedFile, protectedFile + ": Permission denied"},
        {"link to a write-protected file", (dir.path() / "to-protected").string(),
         (dir.path() / "to-protected").string() + ": Permission denied"},
        {"folder", folder, folder + ": Is a directory"},
        {"name over the limit", tooLong, tooLong + ": File name too long"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(Save(c.path, "rows", error));
        EXPECT_EQ(error, c.error);
    }
    // None of the refused saves may change the protected file or its mode.
    EXPECT_EQ(test::ReadAll(protectedFile), "keep");
    EXPECT_EQ(ModeOf(protectedFile) & 07777, 0444u);
    EXPECT_EQ(Leftovers(dir.path()), 0);
}

TEST(AtomicFileTest, AStoppedSaveLeavesNoTemporaryFile) {
    for (const int signalNumber : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signalNumber);
        test::TempDir dir;
        const std::string path = (dir.path() / "out.txt").string();
        // The save runs in a child, so the signal ends only the child; the child writes part of
        // the file and then raises the signal without committing.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            AtomicFile file;
            std::string error;
            if (!file.Open(path, error) || !file.Write("half", error)) {
                ::_exit(3);
            }
            std::raise(signalNumber);
            ::_exit(4);  // not reached: the signal ends the process
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), signalNumber);
        // With no Commit the target never appears, and the child's temporary file must be gone
        // though the process ended by the signal.
        EXPECT_FALSE(fs::exists(path));
        EXPECT_EQ(Leftovers(dir.path()), 0);
    }
}

}  // namespace
}  // namespace tallistro
