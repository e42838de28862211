// Reading PDFs, Word and OpenDocument files and archives: each gives the rows its text
// gives as a text file; archive entries are named ARCHIVE!/ENTRY; bombs and deep nesting
// are stopped with a note naming the archive.

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "ArchiveEntries.h"
#include "ArchiveRecords.h"
#include "ArchiveStream.h"
#include "ArchiveWriter.h"
#include "ChildOutput.h"
#include "DocumentReader.h"
#include "FileKind.h"
#include "FileRows.h"
#include "InputFileText.h"
#include "OfficeText.h"
#include "PdfText.h"
#include "RowScanner.h"
#include "TempDir.h"
#include "ZipDirectory.h"

namespace tallistro {
namespace {

// Tests for the document reader, which turns a path into named texts and notes. The kind of a file
// is chosen from its name, and ReadDocument then reports each text and note to a DocumentSink.
// ReadInputFile and ExtractFileRows wrap that read, catch every way it can end, and return one
// FileOutcome. Most cases here compare a document's rows with those of equivalent plain text
// files, or compare a zip read with a tar.gz of the same entries, or a child-process read with an
// in-process one. Limits come from LoadControl::archive and are shrunk here so the limit cases run
// quickly.
const std::string kFixtures = TALLISTRO_DOCUMENT_FIXTURES;

// Builds the path of a checked-in sample file by joining it to the fixtures folder given at build
// time.
std::string Fixture(const std::string& name) {
    return kFixtures + "/" + name;
}

// Copies every row out of the arena, in order, so whole results can be compared with EXPECT_EQ.
std::vector<std::string> Rows(const RowArena& arena) {
    std::vector<std::string> rows;
    for (std::size_t i = 0; i < arena.size(); ++i) {
        rows.emplace_back(arena.Row(i));
    }
    return rows;
}

// The rows that text files (and pages) give, one after the other.
std::vector<std::string> RowsOfTexts(const std::vector<std::string>& paths, BlockWindow window) {
    // Every path is scanned into this one arena, so the rows of the later files follow those of
    // the earlier ones, as in a multi-entry archive.
    RowArena rows;
    for (const std::string& path : paths) {
        const test::InputFileText read = test::ReadInputFileText(path);
        EXPECT_EQ(read.error, "");
        // Each reference file must read as exactly one document, or it would not be a plain text
        // equivalent.
        EXPECT_EQ(read.documents, 1u) << path;
        ScanRows(read.text, window, rows);
    }
    return Rows(rows);
}

// Keeps names and texts in parallel vectors in the order the reader reports them, with notes kept
// apart, so the tests can check order, naming and counts.
class RecordingSink final : public DocumentSink {
public:
    // The name is copied and the text moved in; names[i] always belongs to texts[i].
    void Text(const std::string& name, std::string text) override {
        names.push_back(name);
        texts.push_back(std::move(text));
    }
    void Note(LoadNote note) override { notes.push_back(std::move(note)); }
    std::vector<std::string> names;
    std::vector<std::string> texts;
    std::vector<LoadNote> notes;
};

// Each case pairs a path with the kind the name should choose: case does not matter,
// "scan.png.txt" is text because only the last ending counts, a bare ".gz" is text rather than an
// archive, and a ".pdf" in a folder name does not make a PDF.
TEST(DocumentKindTest, KindIsChosenByTheEndOfTheName) {
    struct Case {
        const char* path;
        DocumentKind kind;
    };
    const Case cases[] = {
        {"/a/list.txt", DocumentKind::Text},
        {"/a/list.PDF", DocumentKind::Pdf},
        {"/a/list.Docx", DocumentKind::WordDocument},
        {"/a/list.odt", DocumentKind::OpenDocumentText},
        {"/a/list.zip", DocumentKind::Archive},
        {"/a/list.tar", DocumentKind::Archive},
        {"/a/list.TGZ", DocumentKind::Archive},
        {"/a/list.tar.gz", DocumentKind::Archive},
        {"/a/list.tar.xz", DocumentKind::Archive},
        {"/a/list.tar.bz2", DocumentKind::Archive},
        {"/a/list.tar.zst", DocumentKind::Archive},
        {"/a/list.7z", DocumentKind::Archive},
        {"/a/list.RAR", DocumentKind::Archive},
        {"/a/list.cab", DocumentKind::Archive},
        {"/a/list.iso", DocumentKind::Archive},
        {"/a/list.cpio", DocumentKind::Archive},
        {"/a/list.lzh", DocumentKind::Archive},
        {"/a/list.lha", DocumentKind::Archive},
        {"/a/list.xar", DocumentKind::Archive},
        {"/a/Note.EML", DocumentKind::MailMessage},
        {"/a/inbox.mbox", DocumentKind::Mailbox},
        {"/a/sent.mbx", DocumentKind::Mailbox},
        {"/a/scan.PNG", DocumentKind::Image},
        {"/a/photo.jpg", DocumentKind::Image},
        {"/a/photo.Jpeg", DocumentKind::Image},
        {"/a/fax.tif", DocumentKind::Image},
        {"/a/fax.TIFF", DocumentKind::Image},
        {"/a/scan.png.txt", DocumentKind::Text},
        {"/a/list.gz", DocumentKind::Text},
        {"/a/page.html", DocumentKind::Html},
        {"/a/page.html.zip", DocumentKind::Archive},
        {"/my.pdf files/list", DocumentKind::Text},
        {"/html pages/list", DocumentKind::Html},  // the HTML rule looks at the whole path
    };
    // The path goes into the failure message, so a wrong case can be told from its table row.
    for (const Case& c : cases) {
        EXPECT_EQ(KindOfDocument(c.path), c.kind) << c.path;
    }
}

// Each document must give the same rows, under every window, as its plain text equivalents read
// one after the other; for an archive these are its entries in their stored order.
TEST(DocumentReaderTest, EveryDocumentGivesTheRowsOfItsTextAsATextFile) {
    struct Case {
        const char* name;
        const char* file;
        std::vector<std::string> sameAs;
    };
    const std::vector<Case> cases = {
        {"pdf labels side by side read label by label", "labels.pdf", {"labels.txt"}},
        {"docx paragraphs, line breaks, tabs, a table, then the header",
         "members.docx",
         {"members-and-header.txt"}},
        {"odt paragraphs, line breaks, tabs, a table, then the header",
         "members.odt",
         {"members-and-header.txt"}},
        {"zip with a page, a pdf and a nested zip",
         "letters.zip",
         {"page.html", "labels.txt", "note.txt"}},
        {"tar.gz with a text and a docx", "notes.tar.gz", {"note.txt", "members-and-header.txt"}},
    };
    // Windows of no context, uneven context on either side and wide context, so agreement cannot
    // depend on one window.
    const BlockWindow windows[] = {{0, 0}, {3, 1}, {1, 2}, {6, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> texts;
        for (const std::string& file : c.sameAs) {
            texts.push_back(Fixture(file));
        }
        for (const BlockWindow& window : windows) {
            // ExtractFileRows goes from the path to rows; the other side rebuilds them from the
            // equivalent text files with the same window.
            const FileOutcome outcome = ExtractFileRows(Fixture(c.file), window);
            EXPECT_EQ(Rows(outcome.rows), RowsOfTexts(texts, window))
                << "window " << window.above << "/" << window.below;
            // A well-formed document must give no note and no error; a note here would mean text
            // was passed over.
            EXPECT_TRUE(outcome.notes.empty());
            EXPECT_EQ(outcome.error, "");
        }
        // Guards against a pass in which both sides are empty.
        EXPECT_FALSE(RowsOfTexts(texts, {0, 0}).empty());
    }
}

// Entries are named by the archive's path, "!/" and their path inside it, in stored order; a
// nested zip adds another "!/" level for its own entry.
TEST(DocumentReaderTest, ArchiveEntriesAreNamedArchiveBangSlashEntryInOrder) {
    RecordingSink sink;
    const std::string zip = Fixture("letters.zip");
    ReadDocument(zip, sink, {});
    // The grouping parentheses stop the braced list from splitting the macro's arguments at its
    // commas.
    EXPECT_EQ(sink.names,
              (std::vector<std::string>{zip + "!/letters/page.html", zip + "!/letters/labels.pdf",
                                        zip + "!/letters/inner.zip!/note.txt"}));
    EXPECT_TRUE(sink.notes.empty());
}

// A PDF with no text gives a note rather than an error, and contentLost stays false because
// nothing readable was dropped.
TEST(DocumentReaderTest, PdfWithoutTextIsNotedNotFailed) {
    RecordingSink sink;
    const std::string scanned = Fixture("scanned.pdf");
    ReadDocument(scanned, sink, {});
    EXPECT_TRUE(sink.texts.empty());
    ASSERT_EQ(sink.notes.size(), 1u);
    EXPECT_EQ(sink.notes[0].message, scanned + ": no text in this PDF (a scanned image?)");
    EXPECT_FALSE(sink.notes[0].contentLost);

    // The same inside an archive, named by its entry.
    test::TempDir dir;
    // A zip of one entry holding the same PDF bytes shows that the note names the entry, not the
    // archive.
    const std::string zip =
        dir.Write("scans.zip", test::MakeArchive({{"a/scan.pdf", test::ReadAll(scanned)}}));
    RecordingSink inArchive;
    ReadDocument(zip, inArchive, {});
    ASSERT_EQ(inArchive.notes.size(), 1u);
    EXPECT_EQ(inArchive.notes[0].message,
              zip + "!/a/scan.pdf: no text in this PDF (a scanned image?)");
}

TEST(DocumentReaderTest, FailuresNameTheFileOrTheEntryAndTheRestOfTheArchiveIsRead) {
    test::TempDir dir;
    // A file named as a zip that holds plain text, so its name and its content disagree.
    const std::string notZip = dir.Write("plain.zip", "just some text, Concord NH 03301\n");
    const std::string notDocx = dir.Write("letter.docx", "not a zip");
    // A zip that holds only a mimetype entry and no body, so it opens as an archive but not as a
    // document.
    const std::string noBody = dir.Write("empty.odt", test::MakeArchive({{"mimetype", "x"}}));
    for (const std::string& path : {notZip, notDocx, noBody}) {
        SCOPED_TRACE(path);
        RecordingSink sink;
        try {
            ReadDocument(path, sink, {});
            ADD_FAILURE() << "no error";
        } catch (const LoadError& error) {
            // rfind with start 0 is a starts-with test: every failure must begin with the failing
            // file's path and ": ".
            EXPECT_EQ(std::string(error.what()).rfind(path + ": ", 0), 0u) << error.what();
        }
    }

    // A damaged entry, a truncated PDF and a good text, in that order, show that one bad entry
    // gives a note and does not end the read of the archive.
    const std::string mixed =
        dir.Write("mixed.zip", test::MakeArchive({{"bad.docx", "not a zip"},
                                                  {"broken.pdf", "%PDF-1.4 nothing more"},
                                                  {"good.txt", "Ann\nConcord NH 03301\n"}}));
    RecordingSink sink;
    ReadDocument(mixed, sink, {});
    // Only the good entry gives a text; the other two give the two notes, in entry order.
    EXPECT_EQ(sink.names, std::vector<std::string>{mixed + "!/good.txt"});
    ASSERT_EQ(sink.notes.size(), 2u);
    EXPECT_EQ(sink.notes[0].message.rfind(mixed + "!/bad.docx: ", 0), 0u) << sink.notes[0].message;
    EXPECT_EQ(sink.notes[1].message.rfind(mixed + "!/broken.pdf: ", 0), 0u)
        << sink.notes[1].message;
    // Both notes mark content as lost, unlike the scanned PDF above, whose note keeps contentLost
    // false.
    EXPECT_TRUE(sink.notes[0].contentLost && sink.notes[1].contentLost);
}

TEST(DocumentReaderTest, ArchiveBombsAreStoppedNamingTheArchive) {
    test::TempDir dir;
    LoadControl small;
    small.archive.floorBytes = 1 << 20;  // 1 MB instead of 4 GiB, so the bomb stays quick
    small.archive.maxEntries = 50;
    // 4 MiB of zeros is four times the 1 MB floor, so one such entry goes past it; zeros also pack
    // very small in the archive.
    const std::string zeros(4 << 20, '\0');
    struct Case {
        const char* name;
        std::string archive;
        std::string stoppedArchive;  // relative to the file
        std::string reason;
        std::size_t textsBefore;
    };
    std::vector<std::pair<std::string, std::string>> many;
    // Sixty tiny entries go past the limit of 50, so exactly 50 texts come before the stop.
    for (int i = 0; i < 60; ++i) {
        many.emplace_back("n" + std::to_string(i) + ".txt", "x");
    }
    // A zip bomb to be stored inside a tar.gz, for the case where only the nested archive should
    // stop.
    const std::string inner = test::MakeArchive({{"zeros.txt", zeros}});
    const std::vector<Case> cases = {
        {"expands beyond the floor", test::MakeArchive({{"first.txt", "a"}, {"zeros.txt", zeros}}),
         "", "its entries expand to more than 1 MB", 1},
        {"more entries than allowed", test::MakeArchive(many), "", "it holds more than 50 entries",
         50},
        {"a bomb inside stops only itself",
         test::MakeArchive({{"inner.zip", inner}, {"after.txt", "b"}}, test::ArchiveFormat::TarGz),
         "!/inner.zip", "its entries expand to more than 1 MB", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Zip data begins with the "PK" signature and gzip data does not, so the first byte
        // chooses the file ending that sends the reader down the right path.
        const std::string path =
            dir.Write(std::string("bomb") + (c.archive[0] == 'P' ? ".zip" : ".tgz"), c.archive);
        RecordingSink sink;
        ReadDocument(path, sink, small);
        EXPECT_EQ(sink.texts.size(), c.textsBefore);
        ASSERT_EQ(sink.notes.size(), 1u);
        EXPECT_EQ(sink.notes[0].message,
                  path + c.stoppedArchive + ": stopped reading this archive: " + c.reason);
        EXPECT_TRUE(sink.notes[0].contentLost);
    }
}

TEST(DocumentReaderTest, AnArchiveThatTakesTooLongIsStoppedWithANote) {
    // The defaults are pinned here so a change to them shows up as a failed test.
    EXPECT_EQ(ArchiveLimits{}.time, std::chrono::minutes(10));
    EXPECT_EQ(ArchiveLimits{}.timePerMegabyte, std::chrono::seconds(1));
    LoadControl control;
    control.archive.time = std::chrono::milliseconds(0);  // its time is up at once
    control.archive.timePerMegabyte = std::chrono::milliseconds(0);
    test::TempDir dir;
    const std::string path =
        dir.Write("slow.zip", test::MakeArchive({{"a.txt", "Concord NH 03301"}}));
    RecordingSink sink;
    ReadDocument(path, sink, control);
    EXPECT_TRUE(sink.texts.empty());
    ASSERT_EQ(sink.notes.size(), 1u);
    // With both limits at zero the archive stops before any entry gives a text, and the note gives
    // the limit in whole seconds.
    EXPECT_EQ(sink.notes[0].message,
              path + ": stopped reading this archive: reading it took longer than 0 s");
}

TEST(DocumentReaderTest, TheEntryLimitStopsAnArchiveWithMoreEntries) {
    // The limit is 100,000 entries; the same rule over a limit of 1,000 keeps the test quick.
    EXPECT_EQ(ArchiveLimits{}.maxEntries, 100000u);
    // The same rule over a limit of 1,000: 1,001 members are written, so exactly one is left out.
    LoadControl control;
    control.archive.maxEntries = 1000;
    test::TempDir dir;
    std::vector<std::pair<std::string, std::string>> members;
    // Names 0 to 1000 inclusive make 1,001 empty members.
    for (int i = 0; i <= 1000; ++i) {
        members.emplace_back(std::to_string(i), "");
    }
    const std::string path = dir.Write("many.zip", test::MakeArchive(members));
    RecordingSink sink;
    ReadDocument(path, sink, control);
    // Even empty members each give a text, so 1,000 texts come back before the note.
    EXPECT_EQ(sink.texts.size(), 1000u);
    ASSERT_EQ(sink.notes.size(), 1u);
    EXPECT_EQ(sink.notes[0].message,
              path + ": stopped reading this archive: it holds more than 1000 entries");
}

// The one way from a path to documents: every way a read can end comes back in one
// FileOutcome, the same for the window's run and the command.
TEST(FileRowsTest, EveryWayAReadEndsComesBackInOneOutcome) {
    test::TempDir dir;
    const std::string folder = dir.path().string();
    const std::string text = dir.Write("a.txt", "Ann\nConcord NH 03301\n");
    const std::string notZip = dir.Write("plain.zip", "just text");
    // The flag is already set, so the read is cancelled from its start.
    std::atomic<bool> stopped{true};
    LoadControl cancelled;
    cancelled.cancel = &stopped;
    // A text callback that drops what it gets; the two memory cases replace it with callbacks that
    // throw.
    const DocumentTexts keep = [](const std::string&, std::string) {};
    struct Case {
        const char* name;
        std::string path;
        LoadControl control;
        DocumentTexts texts;
        std::string error;
        std::size_t notes;
        bool cancelled;
    };
    const std::vector<Case> cases = {
        {"read", text, {}, keep, "", 0, false},
        {"missing",
         folder + "/none.txt",
         {},
         keep,
         folder + "/none.txt: No such file or directory",
         0,
         false},
        {"a folder", folder, {}, keep, folder + ": Is a directory", 0, false},
        {"not the archive its name says",
         notZip,
         {},
         keep,
         notZip + ": not an archive that can be read",
         0,
         false},
        {"a PDF without text", Fixture("scanned.pdf"), {}, keep, "", 1, false},
        {"cancelled", Fixture("letters.zip"), cancelled, keep, "", 0, true},
        {"out of memory on the way",
         text,
         {},
         [](const std::string&, std::string) { throw std::bad_alloc(); },
         text + ": not enough memory",
         0,
         false},
        {"any other failure on the way",
         text,
         {},
         [](const std::string&, std::string) { throw std::runtime_error("odd"); },
         text + ": odd",
         0,
         false},
    };
    // Each case checks error, note count and the cancelled flag together, so one ending cannot
    // look like another.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FileOutcome outcome = ReadInputFile(c.path, c.texts, c.control);
        // Only the start of the error is fixed, since the system's message may run on; the next
        // check makes sure an error appears only when one is expected.
        EXPECT_EQ(outcome.error.substr(0, c.error.size()), c.error);
        EXPECT_EQ(outcome.error.empty(), c.error.empty()) << outcome.error;
        EXPECT_EQ(outcome.notes.size(), c.notes);
        EXPECT_EQ(outcome.cancelled, c.cancelled);
    }

    // Bytes in memory (standard input) read as a file of that name; rows as the file's.
    std::vector<std::string> names;
    std::vector<std::string> texts;
    // The name "-" stands for standard input; the bytes are read as a text file of that name and
    // must give the same text as the same bytes on disk.
    const FileOutcome fromBytes = ReadInputBytes("-", "Ann\nConcord NH 03301\n",
                                                 [&](const std::string& name, std::string t) {
                                                     names.push_back(name);
                                                     texts.push_back(std::move(t));
                                                 },
                                                 {});
    EXPECT_EQ(fromBytes.error, "");
    EXPECT_EQ(names, std::vector<std::string>{"-"});
    EXPECT_EQ(texts, std::vector<std::string>{test::ReadInputFileText(text).text});
    // ExtractFileRows on a readable file gives the same rows as the reference scan; on a missing
    // file it gives no rows at all.
    EXPECT_EQ(Rows(ExtractFileRows(text, {1, 1}).rows), RowsOfTexts({text}, {1, 1}));
    EXPECT_TRUE(ExtractFileRows(folder + "/none.txt", {1, 1}).rows.empty());
}

// One thread reads file after file, as a worker of the window's run does: each file gives its
// own rows and block sources, whatever the files before it left behind, held at their exact
// size (the rows grow in a buffer the thread keeps, then are copied out).
TEST(ExtractFileRowsTest, FilesInTurnOnOneThreadGiveTheirOwnRowsAtTheirExactSize) {
    const test::TempDir folder;
    std::string many;
    // 5,000 blocks of a name, a line with a state and a blank line make the buffer grow large
    // before the short files that follow.
    for (int i = 0; i < 5000; ++i) {
        many += "Person " + std::to_string(i) + "\nConcord NH 03301\n\n";
    }
    const std::string manyPath = folder.Write("many.txt", many);
    const std::string fewPath = folder.Write("few.txt", "Ann\nDover DE 19901\n");
    const std::string nonePath = folder.Write("none.txt", "no state line here\n");
    // Files read in this order, on this one thread: a large file, a small one, an empty one, a
    // failure, then both again, so rows or sources left by an earlier file would show up in a
    // later one.
    const struct {
        const char* name;
        std::string path;
        std::size_t blocks;
        bool readable;
    } files[] = {
        {"many rows", manyPath, 5000, true},
        {"few rows after many", fewPath, 1, true},
        {"no rows", nonePath, 0, true},
        {"missing", folder.path() / "gone.txt", 0, false},
        {"few rows after a failure", fewPath, 1, true},
        {"many rows again", manyPath, 5000, true},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        const FileOutcome outcome = ExtractFileRows(file.path, {1, 0});
        EXPECT_EQ(outcome.error.empty(), file.readable) << outcome.error;
        EXPECT_EQ(Rows(outcome.rows),
                  file.readable ? RowsOfTexts({file.path}, {1, 0}) : std::vector<std::string>{});
        // One block per address: 5,000 for the large file, 1 for the small one, and none where no
        // line has a state.
        EXPECT_EQ(outcome.rows.sources().BlockCount(), file.blocks);
        if (file.blocks > 0) {
            EXPECT_EQ(outcome.rows.sources().documents().size(), 1u);
            EXPECT_EQ(outcome.rows.sources().documents().front().name, file.path);
        }
        std::size_t text = 0;
        for (std::size_t row = 0; row < outcome.rows.size(); ++row) {
            text += outcome.rows.Row(row).size();
        }
        // The least the rows can hold: their text, 8 bytes a row, 12 a block and, for each
        // document, its record and name.
        std::size_t held = text + outcome.rows.size() * sizeof(std::uint64_t) +
                           outcome.rows.sources().BlockCount() * 12;  // a kept place
        const std::size_t documents = outcome.rows.sources().documents().size();
        for (const BlockSources::Document& document : outcome.rows.sources().documents()) {
            held += sizeof(BlockSources::Document) + document.name.size();
        }
        // What grew in the thread's buffer (doubling, kept from file to file) would leave
        // room beyond the rows; a string's own small-size room is all that may remain.
        EXPECT_GE(outcome.rows.CapacityBytes(), held);
        // The upper bound allows 32 bytes per document plus one more string's worth, so a doubled
        // buffer carried over from an earlier file would fail here.
        EXPECT_LE(outcome.rows.CapacityBytes(), held + 32 * (documents + 1))
            << "no spare capacity is kept with the rows";
    }
}

// What a read gave, with the archive's own path taken out of names and notes, so that two
// archives of the same entries can be compared.
struct ArchiveReading {
    std::vector<std::string> names;
    std::vector<std::string> texts;
    std::vector<std::string> notes;
    bool operator==(const ArchiveReading&) const = default;
};

// Reads one archive and strips its path from every name and note, so a zip and a tar.gz at
// different paths can be compared with ==.
ArchiveReading ReadArchiveFile(const std::string& path, const LoadControl& control) {
    RecordingSink sink;
    ReadDocument(path, sink, control);
    // Each name and note must begin with the archive's path; one that does not fails here, and the
    // strip still keeps the rest of the text.
    const auto relative = [&](std::string text) {
        EXPECT_EQ(text.rfind(path, 0), 0u) << text;
        return text.substr(path.size());
    };
    ArchiveReading reading;
    for (const std::string& name : sink.names) {
        reading.names.push_back(relative(name));
    }
    reading.texts = std::move(sink.texts);
    for (const LoadNote& note : sink.notes) {
        reading.notes.push_back(relative(note.message));
    }
    return reading;
}

// A text of about 64 KB whose addresses name entry `i`.
std::string EntryText(int i) {
    std::string text;
    // Blocks are added until the text reaches 64 KiB, so each entry is just over 65,536 bytes;
    // CRLF line ends match what other readers give.
    for (int k = 0; text.size() < (64u << 10); ++k) {
        text += "Member " + std::to_string(i) + "-" + std::to_string(k) + "\r\n" +
                std::to_string(k) + " Main St\r\nConcord NH 03301\r\n\r\n";
    }
    return text;
}

// Names e100 upward keep every name the same length, so sorting by name and stored order stay the
// same for up to 900 entries.
std::vector<std::pair<std::string, std::string>> TextEntries(int count) {
    std::vector<std::pair<std::string, std::string>> entries;
    for (int i = 0; i < count; ++i) {
        entries.emplace_back("list/e" + std::to_string(100 + i) + ".txt", EntryText(i));
    }
    return entries;
}

// Zips of more than a megabyte are inflated ahead of their turn on worker threads, straight
// from the zip's directory: whatever the budget, they must read exactly as libarchive reads
// the same entries from a tar.gz, one after the other.
TEST(DocumentReaderTest, ZipsInflatedAheadReadAsTheSameEntriesInATarGz) {
    // Twenty texts of about 64 KB make the zip bigger than a megabyte, so it is read ahead on
    // worker threads.
    std::vector<std::pair<std::string, std::string>> mixed = TextEntries(20);
    // Insertions at 3, 7 and 9 put a resource-fork copy, a nested zip and an empty entry among the
    // text entries; of those 23 entries, 22 give texts.
    mixed.insert(mixed.begin() + 3, {"__MACOSX/list/._e103.txt", "resource fork"});
    mixed.insert(mixed.begin() + 7,
                 {"inner.zip", test::MakeArchive({{"note.txt", "Ann\r\nConcord NH 03301\r\n"}})});
    mixed.insert(mixed.begin() + 9, {"empty.txt", ""});
    LoadControl smallBudget;  // 1 MB, whatever the archive's size: 15 entries of just over 64 KB
    smallBudget.archive.ratio = 1;
    smallBudget.archive.floorBytes = 1 << 20;
    LoadControl fewEntries;
    fewEntries.archive.maxEntries = 12;
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> entries;
        LoadControl control;
        std::size_t texts;
        std::size_t notes;
    };
    // The two limit cases each stop part way with one note; with the default control the mixed
    // case reads whole.
    const std::vector<Case> cases = {
        {"text, a nested zip, an empty entry and a resource copy", mixed, {}, 22, 0},
        {"the bytes run out part way", TextEntries(24), smallBudget, 15, 1},
        {"the entries run out part way", TextEntries(24), fewEntries, 12, 1},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string zipBytes = test::MakeArchive(c.entries);
        // Checks that the zip's directory can be read straight from the bytes, fd -1 meaning the
        // bytes are in memory, so the read-ahead path is the one under test.
        ASSERT_TRUE(ReadPlainZipDirectory(ArchiveBytes(ArchiveInput{-1, &zipBytes})));
        const std::string zip = dir.Write("list.zip", zipBytes);
        const std::string tgz =
            dir.Write("list.tgz", test::MakeArchive(c.entries, test::ArchiveFormat::TarGz));
        const ArchiveReading fromZip = ReadArchiveFile(zip, c.control);
        EXPECT_EQ(fromZip.texts.size(), c.texts);
        EXPECT_EQ(fromZip.notes.size(), c.notes);
        // Names, texts and notes must all be equal to those of the tar.gz read of the same
        // entries.
        EXPECT_TRUE(fromZip == ReadArchiveFile(tgz, c.control));
    }
}

// Archives other than plain zips are read by libarchive in a child process and streamed
// back: their entries, notes and limits must be exactly those of the same walk in this
// process, however the archive ends.
TEST(ArchiveChildTest, ArchivesReadInTheChildReadAsInThisProcess) {
    // Six text entries with a resource copy, an empty entry and a 3 MiB entry among them; 9
    // entries in all, and 8 give texts.
    std::vector<std::pair<std::string, std::string>> mixed = TextEntries(6);
    mixed.insert(mixed.begin() + 2, {"__MACOSX/list/._e101.txt", "resource fork"});
    mixed.insert(mixed.begin() + 3, {"empty.txt", ""});
    // At 3 MiB and more, big.txt goes past the 1 MB budget of the last case, so that read stops at
    // it with three texts before it.
    mixed.insert(mixed.begin() + 4, {"big.txt", std::string(3 << 20, 'x') + "\nDover DE 19901\n"});
    const std::string tgz = test::MakeArchive(mixed, test::ArchiveFormat::TarGz);
    LoadControl smallBudget;
    smallBudget.archive.ratio = 1;
    smallBudget.archive.floorBytes = 1 << 20;
    struct Case {
        const char* name;
        std::string bytes;
        LoadControl control;
        std::size_t texts;
        std::size_t notes;
    };
    const std::vector<Case> cases = {
        {"a tar.gz", tgz, {}, 8, 0},
        {"a 7z", test::MakeArchive(mixed, test::ArchiveFormat::SevenZip), {}, 8, 0},
        {"a tar.gz cut short in an entry", tgz.substr(0, tgz.size() / 2), {}, 3, 1},
        {"the budget runs out", tgz, smallBudget, 3, 1},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 7z data begins with '7' and gzip data does not, which chooses the ending the reader goes
        // by.
        const std::string path = dir.Write(c.bytes[0] == '7' ? "list.7z" : "list.tgz", c.bytes);
        LoadControl inProcess = c.control;
        // The copy differs only in readerInProcess, so the two reads differ only in where
        // libarchive runs.
        inProcess.archive.readerInProcess = true;
        const ArchiveReading inChild = ReadArchiveFile(path, c.control);
        EXPECT_EQ(inChild.texts.size(), c.texts);
        EXPECT_EQ(inChild.notes.size(), c.notes);
        // Whether the archive ends whole, cut off or stopped by the budget, the child's read must
        // give exactly the in-process events.
        EXPECT_TRUE(inChild == ReadArchiveFile(path, inProcess));
    }
}

// An entry is read whole in memory: one that expands past the most an entry may take is
// noted and passed over, whatever its header claims and whoever reads it, and the rest read.
TEST(ArchiveChildTest, AnEntryLargerThanOneMayTakeIsNotedAndTheRestRead) {
    // A 3 MiB entry sits between two small ones, so the test shows both that the large one is
    // passed over and that the read goes on after it.
    const std::vector<std::pair<std::string, std::string>> entries = {
        {"a.txt", "Ann\nConcord NH 03301\n"},
        {"big.txt", std::string(3 << 20, 'x')},
        {"b.txt", "Bo\nDover DE 19901\n"}};
    LoadControl control;
    // One entry may take at most 1 MB here, well below big.txt's size.
    control.archive.entryBytes = 1 << 20;
    test::TempDir dir;
    for (const auto& [name, format] : {std::pair{"list.zip", test::ArchiveFormat::Zip},
                                       std::pair{"list.tgz", test::ArchiveFormat::TarGz},
                                       std::pair{"list.7z", test::ArchiveFormat::SevenZip}}) {
        SCOPED_TRACE(name);
        const std::string path = dir.Write(name, test::MakeArchive(entries, format));
        const ArchiveReading reading = ReadArchiveFile(path, control);
        // Names are relative to the archive; big.txt gives no text, only the one note, and the
        // same holds for zip, tar.gz and 7z.
        EXPECT_EQ(reading.names, (std::vector<std::string>{"!/a.txt", "!/b.txt"}));
        EXPECT_EQ(reading.notes,
                  std::vector<std::string>{"!/big.txt: not read: it expands to more than 1 MB, the "
                                           "most one entry may take"});
    }
}

// The child's answer replayed: whole, it gives the events the walk gave; cut anywhere, or
// with a frame longer than any the child writes, or anything after its end, it is no answer.
TEST(ArchiveChildTest, AnAnswerCutShortOrDamagedIsNoAnswer) {
    // Writes each event of the answer as a short mark: R for a record, < name and size for an
    // entry's start, @ offset and length for a block, > for its end, ! for an unreadable entry;
    // WantsEntry accepts every entry and Done never asks to stop.
    struct Recorder : ArchiveRecordEvents {
        std::string said;
        void Record() override { said += "R"; }
        bool WantsEntry(const std::string&) override { return true; }
        void EntryStarts(const std::string& name, std::int64_t size) override {
            said += "<" + name + ":" + std::to_string(size);
        }
        void EntryBlock(std::uint64_t offset, std::string_view bytes) override {
            said += "@" + std::to_string(offset) + "+" + std::to_string(bytes.size());
        }
        void EntryEnds() override { said += ">"; }
        void EntryUnreadable(const std::string& reason) override { said += "!" + reason; }
        bool Done() override { return false; }
    };
    const std::string tgz =
        test::MakeArchive({{"a.txt", "Concord NH 03301"}, {"b.txt", std::string(1 << 21, 'b')}},
                          test::ArchiveFormat::TarGz);
    MemoryFile input;
    MemoryFile output;
    // The answer goes to an in-memory file, so the whole answer can be read back through /proc.
    const int answerFd = output.Write("", "answer");
    ASSERT_EQ(StreamArchiveRecords(input.Write(tgz, "tgz"), answerFd), 0);
    // Reads back through the process's own descriptor link, which needs a /proc filesystem.
    const std::string answer = test::ReadAll("/proc/self/fd/" + std::to_string(answerFd));

    Recorder whole;
    ArchiveStreamReader reader(whole);
    // 4,096-byte pieces split frames wherever the boundary falls, so the reader must join frames
    // across Feed calls.
    for (std::size_t at = 0; at < answer.size(); at += 4096) {  // fed as a pipe gives it
        reader.Feed(std::string_view(answer).substr(at, 4096));
    }
    EXPECT_EQ(reader.Finish().kind, ArchiveWalkEnd::Kind::kComplete);
    // The 31 characters are the first record: a.txt with its 16 bytes as one block at offset 0,
    // then the start of b.txt at 2,097,152 bytes.
    EXPECT_EQ(whole.said.substr(0, 31), "R<a.txt:16@0+16>R<b.txt:2097152");
    EXPECT_EQ(whole.said.back(), '>');

    std::string tooLong = answer;
    // Setting bytes 1 to 3 of the first frame to 0xff makes its length larger than any frame the
    // child writes.
    tooLong[1] = tooLong[2] = tooLong[3] = '\xff';
    // Cases: one byte short, half the answer, a lone record tag, a frame too long and a record
    // after the end; each must end as kBreaksOff.
    for (const std::string& damaged :
         {answer.substr(0, answer.size() - 1), answer.substr(0, answer.size() / 2),
          std::string("R"), tooLong, answer + "R\0\0\0\0"}) {
        Recorder events;
        ArchiveStreamReader cut(events);
        cut.Feed(damaged);
        EXPECT_EQ(cut.Finish().kind, ArchiveWalkEnd::Kind::kBreaksOff);
        // Finish is called a second time to read the reason and must give the same ending again.
        EXPECT_EQ(cut.Finish().reason, "the archive reader's answer is cut short");
    }
}

// A child held up (here, by input that never comes) is killed as soon as the load stops.
TEST(ArchiveChildTest, StoppingTheLoadEndsTheChildAtOnce) {
    // Nothing is ever written to this pipe, so the archive reader waits for input that never
    // comes.
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    std::atomic<bool> cancel{false};
    LoadControl control;
    control.cancel = &cancel;
    // A budget for an archive of size 0 with the default limits.
    ArchiveBudget budget("held.tar", 0, control.archive, nullptr);
    auto load = std::async(std::launch::async, [&] {
        VisitArchiveEntries(
            ArchiveInput{ends[0], nullptr}, "held.tar", budget, control,
            [](const std::string&, std::string) {}, [](const std::string&) {});
    });
    // After 200 ms the visit must still be running, which shows that it is waiting on the pipe and
    // has not failed.
    EXPECT_EQ(load.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    cancel = true;
    // Once the flag is set, the visit must end within five seconds and throw LoadCancelled.
    ASSERT_EQ(load.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_THROW(load.get(), LoadCancelled);
    ::close(ends[0]);
    ::close(ends[1]);
}

// An entry whose data or local header is not what the zip's directory says is read by
// libarchive alone, which names what is wrong; the entries around it are read as usual.
TEST(DocumentReaderTest, ADamagedZipEntryIsNotedAndTheRestRead) {
    // Twenty entries of about 64 KB each, so the zip is read ahead from its directory and a
    // damaged entry has to fall back to libarchive.
    const std::string good = test::MakeArchive(TextEntries(20));
    // The first copy of a name is in the entry's local header, which is 30 bytes long.
    const auto localHeader = [&](const std::string& name) { return good.find(name) - 30; };
    std::string damagedData = good;
    const std::size_t header = localHeader("list/e105.txt");
    // Bytes 28 and 29 of a local header give the length of its extra field, low byte first.
    const std::size_t extraLength = std::size_t{static_cast<unsigned char>(good[header + 28])} |
                                    std::size_t{static_cast<unsigned char>(good[header + 29])} << 8;
    // The entry's data starts after the 30-byte header, the 13 bytes of "list/e105.txt" and the
    // extra field.
    const std::size_t data = header + 30 + 13 + extraLength;
    // Flipping 100 bytes, 2,000 bytes into e105's compressed data, damages that entry alone.
    for (std::size_t i = data + 2000; i < data + 2100; ++i) {
        damagedData[i] = static_cast<char>(damagedData[i] ^ 0x55);
    }
    std::string renamedLocally = good;
    // Offset 30 + 9 is the '.' of "list/e107.txt" in its local header only; the central directory
    // keeps the old name.
    renamedLocally[localHeader("list/e107.txt") + 30 + 9] = '-';  // "list/e107-txt"

    struct Case {
        const char* name;
        std::string archive;
        std::vector<std::string> names;  // expected, in order, relative to the archive
        std::string notePrefix;          // of the only note, or empty for none
    };
    std::vector<std::string> allBut5;
    std::vector<std::string> renamed;
    for (int i = 0; i < 20; ++i) {
        const std::string name = "!/list/e" + std::to_string(100 + i) + ".txt";
        if (i != 5) {
            allBut5.push_back(name);
        }
        renamed.push_back(i == 7 ? "!/list/e107-txt" : name);
    }
    const std::vector<Case> cases = {
        {"damaged data", damagedData, allBut5, "!/list/e105.txt: ZIP "},
        {"a local header naming the entry otherwise (libarchive's name is kept)", renamedLocally,
         renamed, ""},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.Write("damaged.zip", c.archive);
        const ArchiveReading reading = ReadArchiveFile(path, {});
        EXPECT_EQ(reading.names, c.names);
        if (c.notePrefix.empty()) {
            EXPECT_TRUE(reading.notes.empty());
        } else {
            ASSERT_EQ(reading.notes.size(), 1u);
            EXPECT_EQ(reading.notes[0].rfind(c.notePrefix, 0), 0u) << reading.notes[0];
            // The note has to fit on one line, so a multi-line message from libarchive would fail
            // here.
            EXPECT_EQ(reading.notes[0].find('\n'), std::string::npos) << reading.notes[0];
        }
    }
}

TEST(DocumentReaderTest, ArchivesNestDeeperThanThreeLevelsAreNotOpened) {
    // The innermost zip holds the text; each turn of the loop wraps the last result, so outer.zip
    // holds level1.zip, and so on down to level4.zip.
    std::string archive = test::MakeArchive({{"deep.txt", "Ann\r\nConcord NH 03301\r\n"}});
    // Levels 1 to 3 are opened and level 4 is noted unopened, so deep.txt gives no text.
    for (int level = 4; level >= 1; --level) {
        archive = test::MakeArchive({{"level" + std::to_string(level) + ".zip", archive}});
    }
    test::TempDir dir;
    const std::string path = dir.Write("outer.zip", archive);
    RecordingSink sink;
    ReadDocument(path, sink, {});
    EXPECT_TRUE(sink.texts.empty());
    ASSERT_EQ(sink.notes.size(), 1u);
    // The note names the full path of nested entries down to the archive that was not opened.
    EXPECT_EQ(sink.notes[0].message,
              path +
                  "!/level1.zip!/level2.zip!/level3.zip!/level4.zip: not opened: "
                  "archives inside archives are opened 3 levels deep");
}

TEST(OfficeTextTest, WordBodyRules) {
    // The opening tags of a Word body with its two namespaces; each case adds a body and the
    // closing tags.
    const std::string w =
        R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" )"
        R"(xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006"><w:body>)";
    struct Case {
        const char* name;
        std::string body;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"empty paragraphs stay empty lines", "<w:p/><w:p><w:r><w:t>a</w:t></w:r></w:p><w:p/>",
         "\na\n\n"},
        {"tab stops in properties are not tabs",
         "<w:p><w:pPr><w:tabs><w:tab w:val=\"left\" "
         "w:pos=\"720\"/></w:tabs></w:pPr><w:r><w:t>a</w:t></w:r></w:p>",
         "a\n"},
        {"spaces kept as written", "<w:p><w:r><w:t xml:space=\"preserve\"> a  b </w:t></w:r></w:p>",
         " a  b \n"},
        {"two paragraphs in a cell break the line, cells end with tabs",
         "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>a</w:t></w:r></w:p><w:p><w:r><w:t>b</w:t></w:r></w:p></"
         "w:tc>"
         "<w:tc><w:p><w:r><w:t>c</w:t></w:r></w:p></w:tc></w:tr></w:tbl>",
         "a\nb\tc\n"},
        {"the fallback copy of a drawing is not read twice",
         "<w:p><w:r><mc:AlternateContent><mc:Choice><w:t>x</w:t></mc:Choice><mc:Fallback><w:t>x</"
         "w:t>"
         "</mc:Fallback></mc:AlternateContent></w:r></w:p>",
         "x\n"},
        {"entities and character references", "<w:p><w:r><w:t>A &amp; B &#x4E;H</w:t></w:r></w:p>",
         "A & B NH\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WordXmlToText(w + c.body + "</w:body></w:document>"), c.text);
    }
    // A paragraph that is never closed is a LoadError, not a partial text.
    EXPECT_THROW(WordXmlToText(w + "<w:p>"), LoadError);
    // A part of many tiny elements is refused before its tree is built.
    std::string many = w;
    for (int k = 0; k < 20000; ++k) {
        many += "<w:p/>";
    }
    many += "</w:body></w:document>";
    // 20,000 empty paragraphs give 20,000 newlines under the default budget.
    EXPECT_EQ(WordXmlToText(many), std::string(20000, '\n')) << "within the budget it is read";
    // One '<' is counted per tag, opening and closing alike, and the message must report exactly
    // that number.
    const auto elements = std::count(many.begin(), many.end(), '<');
    try {
        WordXmlToText(many, std::uint64_t{1} << 20);
        ADD_FAILURE() << "a tree past the budget was built";
    } catch (const LoadError& refused) {
        // With a 1 MB budget the same XML is refused, and the message gives the element count and
        // the budget.
        EXPECT_EQ(std::string(refused.what()), "the document's XML holds " +
                                                   std::to_string(elements) +
                                                   " elements, more than can be read within 1 MB");
    }
}

TEST(OfficeTextTest, OpenDocumentBodyRules) {
    // The opening tags of an OpenDocument text body with its office, text and table namespaces.
    const std::string head =
        R"(<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
        R"(xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" )"
        R"(xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"><office:body><office:text>)";
    struct Case {
        const char* name;
        std::string body;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"white space collapses and is dropped at paragraph edges", "<text:p>  a \n  b  </text:p>",
         "a b\n"},
        {"text:s keeps its count of spaces", "<text:p>a<text:s text:c=\"3\"/>b</text:p>",
         "a   b\n"},
        {"indentation between paragraphs is no text", "<text:p>a</text:p>\n   <text:p>b</text:p>",
         "a\nb\n"},
        {"notes and tracked changes are not body text",
         "<text:tracked-changes><text:p>old</text:p></text:tracked-changes>"
         "<text:p>a<text:note><text:note-body><text:p>n</text:p></text:note-body></text:note></"
         "text:p>",
         "a\n"},
        {"list items are paragraphs",
         "<text:list><text:list-item><text:p>a</text:p></text:list-item>"
         "<text:list-item><text:p>b</text:p></text:list-item></text:list>",
         "a\nb\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each body is wrapped in the same head and closing tags, so only the body differs between
        // cases.
        EXPECT_EQ(OpenDocumentXmlToText(head + c.body +
                                        "</office:text></office:body></office:document-content>"),
                  c.text);
    }
}

TEST(PdfTextTest, PageBreaksAndLineEnds) {
    // Line ends become CRLF, and a form feed ends a page as a line break; a form feed right after
    // a newline or at the end adds no extra break.
    EXPECT_EQ(PdfOutputToText("a\nb\n\fc\n\f"), "a\r\nb\r\nc\r\n");
    EXPECT_EQ(PdfOutputToText("a\fb"), "a\r\nb");
    // Text made of nothing but white space and form feeds is blank; one printable character makes
    // it not blank.
    EXPECT_TRUE(IsBlankText("\r\n \f\t"));
    EXPECT_FALSE(IsBlankText("\f.\f"));
}

// Mail is read as a person reads it: bodies decoded from their transfer encodings and
// charsets (no "=2C" left, no line split by a soft break), one body of an alternative, pages
// as pages, forwarded messages within, and attachments as documents of their own names.
TEST(MailTest, MessagesAndMailboxesGiveTheirBodiesAndAttachments) {
    // One message with a quoted-printable Latin-1 part, an HTML twin of it, an HTML part with a
    // script, a forwarded base64 message and a base64 attachment.
    const std::string message =
        "From: a@example.com\r\nSubject: Visit\r\nMIME-Version: 1.0\r\n"
        "Content-Type: multipart/mixed; boundary=\"outer\"\r\n\r\n"
        "--outer\r\nContent-Type: multipart/alternative; boundary=\"alt\"\r\n\r\n"
        "--alt\r\nContent-Type: text/plain; charset=iso-8859-1\r\n"
        "Content-Transfer-Encoding: quoted-printable\r\n\r\n"
        "Jos=E9 Roe\r\n12 Main St. Suite=\r\n 4\r\nNewtown=2C PA 18940-3204\r\n"
        "--alt\r\nContent-Type: text/html\r\n\r\n<p>not this one</p>\r\n--alt--\r\n"
        "--outer\r\nContent-Type: text/html; charset=utf-8\r\n\r\n"
        "<html><body><p>Ann<br>Concord NH 03301</p><script>x</script></body></html>\r\n"
        "--outer\r\nContent-Type: message/rfc822\r\n\r\n"
        "Subject: Fwd\r\nContent-Type: text/plain\r\nContent-Transfer-Encoding: base64\r\n\r\n"
        "Qm8NCkRvdmVyIERFIDE5OTAxDQo=\r\n"
        "--outer\r\nContent-Type: text/plain; name=\"card.txt\"\r\n"
        "Content-Disposition: attachment; filename=\"card.txt\"\r\n"
        "Content-Transfer-Encoding: base64\r\n\r\nQ2F5DQpFcmllIFBBIDE2NTAxDQo=\r\n"
        "--outer--\r\n";
    test::TempDir dir;
    const std::string eml = dir.Write("visit.eml", message);
    RecordingSink one;
    ReadDocument(eml, one, {});
    EXPECT_TRUE(one.notes.empty());
    // The body parts, forwarded message included, give one text under the message's own name; the
    // attachment is a document of its own under "!/card.txt".
    ASSERT_EQ(one.names, (std::vector<std::string>{eml, eml + "!/card.txt"}));
    EXPECT_EQ(one.texts[0],
              "Jos\xC3\xA9 Roe\r\n12 Main St. Suite 4\r\nNewtown, PA 18940-3204\r\n"
              "Ann\r\nConcord NH 03301\r\nBo\r\nDover DE 19901\r\n");
    EXPECT_EQ(one.texts[1], "Cay\r\nErie PA 16501\r\n");

    // The same message as the first of two in a mailbox; messages are named MESSAGE-1, MESSAGE-2,
    // and so on, with attachments below their message.
    const std::string mbox =
        dir.Write("box.mbox", "From a@example.com Mon Dec 14 00:00:00 2026\n" + message +
                                  "\nFrom b@example.com Mon Dec 14 00:00:01 2026\n"
                                  "Subject: two\n\nBo\nDover DE 19901\n");
    RecordingSink box;
    ReadDocument(mbox, box, {});
    EXPECT_EQ(box.names,
              (std::vector<std::string>{mbox + "!/MESSAGE-1", mbox + "!/MESSAGE-1/card.txt",
                                        mbox + "!/MESSAGE-2"}));
    EXPECT_EQ(box.texts[0], one.texts[0]);
    EXPECT_EQ(box.texts[2], "Bo\r\nDover DE 19901\r\n");

    const std::string empty = dir.Write("empty.mbox", "");
    RecordingSink none;
    // A mailbox with no messages in it is an error, not an empty read.
    EXPECT_THROW(ReadDocument(empty, none, {}), LoadError);
}

// A mailbox is an archive of its messages: what they expand to is held to its budget, which
// stops it with a note, and the messages before stand.
TEST(MailTest, AMailboxIsHeldToTheArchiveBudget) {
    // Thirty messages, each body of 100 'x', a newline and "Erie PA 16501\n", 115 bytes in all.
    std::string mbox;
    for (int k = 0; k < 30; ++k) {
        mbox += "From x@example.com Mon Dec 14 00:00:00 2026\nSubject: " + std::to_string(k) +
                "\n\n" + std::string(100, 'x') + "\nErie PA 16501\n\n";
    }
    test::TempDir dir;
    const std::string path = dir.Write("many.mbox", mbox);
    LoadControl control;
    control.archive.ratio = 0;  // the floor alone: 1,200 bytes, ten bodies of 115
    control.archive.floorBytes = 1200;
    RecordingSink sink;
    ReadDocument(path, sink, control);
    // 10 bodies take 1,150 bytes, within 1,200; an eleventh would make 1,265, so the read stops at
    // ten.
    EXPECT_EQ(sink.texts.size(), 10u);
    ASSERT_EQ(sink.notes.size(), 1u);
    // The note gives the 1,200-byte budget in whole megabytes, which rounds down to 0 MB.
    EXPECT_EQ(sink.notes[0].message,
              path + ": stopped reading this archive: its entries expand to more than 0 MB");
}

}  // namespace
}  // namespace tallistro
