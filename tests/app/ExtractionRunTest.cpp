// The run: its road, its progress texts and states, and its error paths.

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <functional>
#include "FixedRowListView.h"

#include "ExtractionRun.h"
#include "FakeMessageBoxes.h"
#include "FakeOcrPrograms.h"
#include "FakePdfConverter.h"
#include "FileSystem.h"
#include "FolderImport.h"
#include "MainWindowHarness.h"
#include "RecordsCsvExport.h"
#include "TempDir.h"

namespace tallistro {
namespace {

// Keeps every percent and text the run sends to the bar, in the order sent. onText lets a test act
// at the very moment a given text appears, that is, while the run is mid-way.
class RecordingProgress final : public ProgressDisplay {
public:
    void SetValue(double percent) override { values.push_back(percent); }
    void SetText(const QString& text) override {
        texts << text;
        // onText is empty unless a test sets it, and calling an empty std::function would throw
        // bad_function_call.
        if (onText) {
            onText(text);
        }
    }
    std::vector<double> values;
    QStringList texts;
    std::function<void(const QString&)> onText;
};

// Answers the run's questions about the window's controls from plain fields. A test may change
// these fields at any time, including during a run.
class ScriptedChoices final : public ExtractionChoices {
public:
    QString ModeText() const override { return mode; }
    QString LinesAboveText() const override { return above; }
    QString LinesBelowText() const override { return below; }
    bool FindsWiderForms() const override { return wide; }
    bool ReadsScans() const override { return ocr; }
    // With the default caption and "1" for both counts, each block is the line above plus the
    // state line, as the row expectations in the tests below show.
    QString mode = QStringLiteral("Extract state abbreviation line and 1 line above");
    QString above = QStringLiteral("1");
    QString below = QStringLiteral("1");
    bool wide = false;
    bool ocr = false;
};

// The run is built lazily from references to the fixture's members, so a test can set inputs and
// choices first. A test can also reset m_run to get a fresh run over the same parts.
class ExtractionRunTest : public ::testing::Test {
protected:
    // The run holds references to these members, so they must outlive it. m_run is declared last
    // and is therefore destroyed first.
    ExtractionRun& Run() {
        if (!m_run) {
            m_run = std::make_unique<ExtractionRun>(ExtractionRun::Parts{
                m_inputs, m_results, m_choices, m_progress, m_busy, m_messages});
        }
        return *m_run;
    }

    // Starts a run and waits until it has finished (at most waitMs; a wait, never a time
    // the run must meet).
    void RunToEnd(int waitMs = 20000) {
        // The spy is attached before Start because a run with nothing to do may emit Finished
        // within Start itself, as the empty-list test relies on.
        QSignalSpy finished(&Run(), &ExtractionRun::Finished);
        Run().Start();
        // The test waits only if Finished has not already been caught; otherwise wait would block
        // for the full timeout on a signal that came earlier.
        if (finished.isEmpty()) {
            ASSERT_TRUE(finished.wait(waitMs));
        }
    }

    // Writes the file into the temporary folder and appends its path to the input list. It returns
    // the path so expected messages can name it.
    QString AddFile(const std::string& name, const std::string& content) {
        const QString path = QString::fromStdString(m_dir.Write(name, content));
        m_inputs.Append(path);
        return path;
    }

    // Starts a run and waits until the converter of file `file` (of `count`) has started and
    // the bar asks for patience; its process id, or 0 when that did not come.
    pid_t StartUntilTheConverterHangs(const test::FakePdfConverter& fake, int file, int count) {
        Run().Start();
        pid_t child = 0;
        const QString patience =
            QStringLiteral("Please wait patiently.. Processing file %1 of %2").arg(file).arg(count);
        // The two waits run in order, each capped at ten seconds: first the fake reports its
        // converter's process id (stored into child inside the lambda), then the bar shows the
        // patience text for this file. The && skips the second wait when the first times out.
        const bool hung =
            QTest::qWaitFor([&] { return (child = fake.ReadPid()) != 0; }, 10000) &&
            QTest::qWaitFor([&] { return m_progress.texts.contains(patience); }, 10000);
        // A 0 means one of the waits timed out, and callers assert against it.
        return hung ? child : 0;
    }

    // Turns the result list into plain strings so a whole row sequence compares in one EXPECT_EQ.
    std::vector<std::string> Rows() const {
        std::vector<std::string> rows;
        for (std::size_t r = 0; r < m_results.Count(); ++r) {
            rows.emplace_back(m_results.Text(r));
        }
        return rows;
    }

    test::TempDir m_dir;
    InputListModel m_inputs;
    ResultListModel m_results;
    ScriptedChoices m_choices;
    RecordingProgress m_progress;
    BusyPointer m_busy;
    test::FakeMessageBoxes m_messages;
    std::unique_ptr<ExtractionRun> m_run;
};

// With an empty input list the run only informs the user. The bar is never touched, the pointer
// never turns busy, and the run is not left in progress.
TEST_F(ExtractionRunTest, EmptyInputListOnlySaysSo) {
    RunToEnd();
    EXPECT_EQ(m_messages.Informed(), QStringList{QStringLiteral("No files added.")});
    EXPECT_TRUE(m_progress.values.empty());
    EXPECT_TRUE(m_progress.texts.empty());
    EXPECT_FALSE(m_busy.IsOn());
    EXPECT_FALSE(Run().InProgress());
}

TEST_F(ExtractionRunTest, RowsOfEveryFileInInputOrder) {
    // The four files cover CRLF endings, an HTML page holding two blocks, a file with no state
    // line (which adds nothing), and LF endings.
    AddFile("a.txt", "John Smith\r\nConcord NH 03301\r\n");
    AddFile("b.htm", "<p>Ann Lee<br>Dover DE 19901</p><p>Bo Ray<br>Erie PA 16501</p>");
    AddFile("c.txt", "no state line here\n");
    AddFile("d.txt", "Acme\nReno NV 89501\n");
    bool busyDuringMessage = true;
    // whileShown runs while a box is up, recording whether the pointer was busy at that moment.
    m_messages.whileShown = [&](const test::FakeMessageBoxes::Shown&) {
        busyDuringMessage = m_busy.IsOn();
    };
    RunToEnd();
    // Each block is the line above, the state line and an empty separator row. The page gives its
    // two blocks in the order they appear in it.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"John Smith", "Concord NH 03301", "", "Ann Lee",
                                                "Dover DE 19901", "", "Bo Ray", "Erie PA 16501", "",
                                                "Acme", "Reno NV 89501", ""}));
    EXPECT_EQ(m_messages.Informed(), QStringList{QStringLiteral("Done.")});
    EXPECT_TRUE(m_messages.Errors().isEmpty());
    // Each file's turn sets the bar to its index over the count times 100, so 1 of 4 gives 25 and
    // 4 of 4 gives 100. The bar drops back to 0 once the run ends.
    EXPECT_EQ(m_progress.values, (std::vector<double>{25, 50, 75, 100, 0}));
    EXPECT_EQ(m_progress.texts.first(), QStringLiteral("Please wait.. Processing file 1 of 4"));
    EXPECT_TRUE(m_progress.texts.contains(QStringLiteral("Please wait.. Processing file 4 of 4")));
    EXPECT_EQ(m_progress.texts.last(), QStringLiteral("Progress Bar"));
    EXPECT_FALSE(busyDuringMessage) << "the pointer is back before \"Done.\"";
    EXPECT_FALSE(Run().InProgress());

    // A run never clears the results, so the second pass over the same four files adds 12 rows to
    // the 12 already there.
    RunToEnd();
    EXPECT_EQ(m_results.Count(), 24u) << "a second run appends below the first";
}

// The run's rule is chosen when it starts, and the list's records are read by it: a wide
// block keeps its state and ZIP in the record exports, and a later plain run adds only
// plain lines.
TEST_F(ExtractionRunTest, WiderFormsAreFoundWhenChosenAndTheirRecordsKeepTheirFields) {
    // In the Lebanon line the state code sits between tabs rather than spaces, so the plain rule
    // passes it over and only the Dover line is found.
    AddFile("table.txt", "Acme Corp\r\nLebanon\tMO\t65536\r\nDover DE 19901\r\n");
    m_choices.mode = QStringLiteral("Extract entire line which contains state abbreviation");
    RunToEnd();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Dover DE 19901", ""}));
    // The CSV built from the snapshot holds no "wide" record after a plain run.
    EXPECT_EQ(RecordsCsvText(m_results.Snapshot()).find("wide"), std::string::npos);

    m_results.Clear();
    m_choices.wide = true;
    RunToEnd();
    // With wider forms chosen, the tab line becomes a block of its own, placed ahead of the Dover
    // block.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Lebanon\tMO\t65536", "", "Dover DE 19901", ""}));
    const std::string csv = RecordsCsvText(m_results.Snapshot());
    // The wide record keeps city, state and ZIP as separate fields, then an empty field, then the
    // kind "wide".
    EXPECT_NE(csv.find(R"(,"Lebanon","MO","65536","","wide",)"), std::string::npos) << csv;

    m_choices.wide = false;
    RunToEnd();
    // The wide run's four rows plus the plain run's two Dover rows make 6.
    EXPECT_EQ(m_results.Count(), 6u) << "the plain run adds only the plain line";
    EXPECT_NE(RecordsCsvText(m_results.Snapshot()).find(R"(,"Lebanon","MO","65536","","wide",)"),
              std::string::npos)
        << "the wide block found before keeps its fields";
}

// The run reads scans by OCR as chosen at its start, and says so among its notes.
TEST_F(ExtractionRunTest, ScansAreReadByOcrWhenChosen) {
    const test::FakeOcrPrograms fake(test::FakeOcrPrograms::kReadsALabel, "");
    // The length is passed explicitly because the bytes hold NULs, which would end a plain C
    // string early.
    const QString card = AddFile("card.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    m_choices.mode = QStringLiteral("Extract entire line which contains state abbreviation");
    m_choices.ocr = true;
    RunToEnd();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Concord NH 03301", ""}));
    // Notes come in one box before "Done.", with a count line and then one line per note naming
    // the file.
    EXPECT_EQ(m_messages.Informed(), (QStringList{QStringLiteral("1 note on the files read:\n") +
                                                      card + QStringLiteral(": text read by OCR"),
                                                  QStringLiteral("Done.")}));

    m_results.Clear();
    m_messages.shown.clear();
    // With OCR off, the same image file is noted as binary and gives no rows.
    m_choices.ocr = false;
    RunToEnd();
    EXPECT_EQ(m_results.Count(), 0u);
    EXPECT_EQ(m_messages.Informed(),
              (QStringList{QStringLiteral("1 note on the files read:\n") + card +
                               QStringLiteral(": binary file, not read"),
                           QStringLiteral("Done.")}));
}

// Two paths that were never written sit between two good files, one a text file and one a page.
TEST_F(ExtractionRunTest, UnreadableFilesAreReportedAndAddNothing) {
    AddFile("good.txt", "x\r\nReno NV 89501");
    const QString missing = QString::fromStdString((m_dir.path() / "gone.txt").string());
    const QString missingPage = QString::fromStdString((m_dir.path() / "gone.html").string());
    m_inputs.Append(missing);
    m_inputs.Append(missingPage);
    AddFile("last.txt", "y\r\nErie PA 16501");
    RunToEnd();
    EXPECT_EQ(Rows(),
              (std::vector<std::string>{"x", "Reno NV 89501", "", "y", "Erie PA 16501", ""}))
        << "a failed file never repeats the previous file's rows";
    ASSERT_EQ(m_messages.Errors().size(), 2);
    EXPECT_EQ(
        m_messages.Errors()[0],
        missing +
            QStringLiteral(
                ": No such file or directory\r\nin Quorvant2021/08/31.Form1.PushButton3_Click "
                "at line 144\r\rPlease email screenshot of this message to "
                "support@marrowfen.example"));
    EXPECT_TRUE(m_messages.Errors()[1].startsWith(missingPage + QStringLiteral(": No such file")));
    EXPECT_TRUE(m_messages.Errors()[1].contains(QStringLiteral("at line 142")));
    // Failed files do not end the run early; it still closes with "Done.".
    EXPECT_EQ(m_messages.Informed().last(), QStringLiteral("Done."));
}

// The list stays free to change during a run (the reorder gesture works while busy): each
// file's turn reads the row at its place then, and a place that no longer exists is reported
// at its step and skipped.
TEST_F(ExtractionRunTest, RowsChangedDuringARunAreReadAtTheirTurn) {
    // Each case changes the list once, from the bar's callback, when file 1's text appears, and
    // lists the rows and error boxes that must follow.
    struct Case {
        const char* name;
        std::function<void(InputListModel&)> change;  // made while file 1 is in hand
        std::vector<std::string> rows;
        QStringList errors;
    };
    const QString a = QString::fromStdString(m_dir.Write("a.txt", "Ann\r\nDover DE 19901"));
    const QString b = QString::fromStdString(m_dir.Write("b.txt", "Bo\r\nErie PA 16501"));
    const QString c = QString::fromStdString(m_dir.Write("c.txt", "Cy\r\nReno NV 89501"));
    const std::vector<Case> cases{
        {"LastRowRemoved",
         [](InputListModel& list) { list.Remove(2); },
         {"Ann", "Dover DE 19901", "", "Bo", "Erie PA 16501", ""},
         {QStringLiteral("The input list has no row 3 any more.\r\nin "
                         "Quorvant2021/08/31.Form1.PushButton3_Click at line 110\r\rPlease "
                         "email screenshot of this message to support@marrowfen.example")}},
        {"LastRowMovedToTheTop",  // the list reads c, a, b; file 1 (a) is already in hand
         [&](InputListModel& list) {
             // After these edits, row 2 holds a again and row 3 holds b. The second turn therefore
             // reads a a second time, the third reads b, and c is never read.
             list.SetText(0, c);
             list.SetText(1, a);
             list.SetText(2, b);
         },
         {"Ann", "Dover DE 19901", "", "Ann", "Dover DE 19901", "", "Bo", "Erie PA 16501", ""},
         {}},
    };
    // Every case starts from cleared inputs, results and messages and a new run, so the previous
    // case's change does not carry over.
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        m_inputs.Clear();
        m_results.Clear();
        m_messages.shown.clear();
        m_run.reset();
        for (const QString& path : {a, b, c}) {
            m_inputs.Append(path);
        }
        bool changed = false;
        // changed makes the change happen only once, even if the same text comes again.
        m_progress.onText = [&](const QString& text) {
            if (!changed && text == QStringLiteral("Please wait.. Processing file 1 of 3")) {
                changed = true;
                testCase.change(m_inputs);
            }
        };
        RunToEnd();
        EXPECT_TRUE(changed);
        EXPECT_EQ(Rows(), testCase.rows);
        EXPECT_EQ(m_messages.Errors(), testCase.errors);
        EXPECT_EQ(m_messages.Informed().last(), QStringLiteral("Done."));
        EXPECT_FALSE(m_busy.IsOn());
    }
    // The callback captures locals of this test, so it is dropped before they go out of scope
    // while m_progress lives on.
    m_progress.onText = nullptr;
}

TEST_F(ExtractionRunTest, EmptyCountListFailsTheDispatchForEveryFile) {
    AddFile("a.txt", "John Smith\r\nConcord NH 03301\r\n");
    AddFile("b.txt", "Acme\r\nReno NV 89501\r\n");
    m_choices.mode = QString::fromUtf8(kCaptionXAboveYBelow.data(), kCaptionXAboveYBelow.size());
    m_choices.above = QString();
    RunToEnd();
    EXPECT_TRUE(Rows().empty());
    ASSERT_EQ(m_messages.Errors().size(), 2);
    EXPECT_TRUE(m_messages.Errors()[0].contains(QStringLiteral("at line 184")));
    EXPECT_EQ(m_messages.Informed(), QStringList{QStringLiteral("Done.")});

    m_messages.shown.clear();
    // With 0 above, nothing before the state line is kept. These files have nothing after their
    // state line, so each gives only the state line and a gap.
    m_choices.above = QStringLiteral("0");
    m_choices.below = QStringLiteral("7");
    RunToEnd();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Concord NH 03301", "", "Reno NV 89501", ""}));
}

// A second Start while the first run works is ignored, giving one Finished, one "Done." and only
// the single file's two rows.
TEST_F(ExtractionRunTest, SecondClickDuringARunDoesNothing) {
    AddFile("a.txt", "Concord NH 03301");
    QSignalSpy finished(&Run(), &ExtractionRun::Finished);
    Run().Start();
    Run().Start();
    ASSERT_TRUE(finished.wait(20000));
    // Lets any Finished still queued arrive before the count is checked.
    QApplication::processEvents();
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(m_messages.Informed(), QStringList{QStringLiteral("Done.")});
    EXPECT_EQ(m_results.Count(), 2u);
}

TEST_F(ExtractionRunTest, ModeChangedDuringARunAppliesFromTheNextFile) {
    for (int i = 0; i < 6; ++i) {
        AddFile("f" + std::to_string(i) + ".txt",
                "above\r\nTown" + std::to_string(i) + " NH 03301\r\n");
    }
    // While the second file starts (files ahead are already being prepared), the user
    // picks "entire line".
    m_progress.onText = [&](const QString& text) {
        // The mode is read at each file's turn, not once at Start. Switching at file 2's text
        // leaves file 1 (Town0) with its line above, while every later file gives only its state
        // line.
        if (text == QStringLiteral("Please wait.. Processing file 2 of 6")) {
            m_choices.mode =
                QStringLiteral("Extract entire line which contains state abbreviation");
        }
    };
    RunToEnd();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"above", "Town0 NH 03301", "", "Town1 NH 03301", "",
                                                "Town2 NH 03301", "", "Town3 NH 03301", "",
                                                "Town4 NH 03301", "", "Town5 NH 03301", ""}));
}

TEST_F(ExtractionRunTest, SlowFilesAskForPatience) {
    // A converter that finishes only once the bar has asked for patience: a slow file without
    // a slow test (pages, PDFs, word-processor files and archives count as slow kinds).
    test::FakePdfConverter converter(
        "while [ ! -e \"$(dirname \"$0\")/go\" ]; do sleep 0.01; done; "
        "printf 'Person Name\\nSpringfield MA 01101\\n'");
    AddFile("quick.txt", "Reno NV 89501");
    m_inputs.Append(QString::fromStdString(converter.Pdf("slow.pdf")));
    const QString patience = QStringLiteral("Please wait patiently.. Processing file 2 of 2");
    // The go file is written only once the bar shows the patience text for file 2. The converter
    // cannot finish before that, so the text is sure to be shown.
    m_progress.onText = [&](const QString& text) {
        if (text == patience) {
            // The temporary ofstream creates the file, writes one byte and closes when the
            // statement ends.
            std::ofstream(converter.Bin() + "/go").put('\n');
        }
    };
    RunToEnd();
    EXPECT_TRUE(m_progress.texts.contains(patience));
    EXPECT_EQ(m_progress.texts.last(), QStringLiteral("Progress Bar"));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Reno NV 89501", "", "Person Name",
                                                "Springfield MA 01101", ""}));
}

TEST_F(ExtractionRunTest, PointerIsBusyWhileFilesAreProcessed) {
    AddFile("a.txt", "Concord NH 03301");
    AddFile("b.txt", "Concord NH 03301");
    bool busySeen = false;
    // The pointer is sampled at every progress text. At least one sample must find it busy, and it
    // must be off after the end.
    m_progress.onText = [&](const QString&) { busySeen = busySeen || m_busy.IsOn(); };
    RunToEnd();
    EXPECT_TRUE(busySeen);
    EXPECT_FALSE(m_busy.IsOn());
}

const std::string kFixtures = TALLISTRO_DOCUMENT_FIXTURES;

// Joins a fixture name onto the fixture folder.
QString Fixture(const std::string& name) {
    return QString::fromStdString(kFixtures + "/" + name);
}

// The plain texts are read first, and their rows become the expectation. The archive and the three
// documents must then give exactly the same rows in the same order, with the scanned PDFs adding
// none.
TEST_F(ExtractionRunTest, DocumentsAndArchivesGiveTheRowsOfTheirTextsAndNotesComeOnceBeforeDone) {
    // The same texts as plain files first, for the rows they give.
    for (const char* text : {"page.html", "labels.txt", "note.txt", "members-and-header.txt"}) {
        m_inputs.Append(Fixture(text));
    }
    RunToEnd();
    const std::vector<std::string> expected = Rows();
    m_results.Clear();
    m_inputs.Clear();
    m_messages.shown.clear();

    m_inputs.Append(Fixture("letters.zip"));
    m_inputs.Append(Fixture("scanned.pdf"));
    m_inputs.Append(Fixture("members.odt"));
    m_inputs.Append(Fixture("scanned.pdf"));
    RunToEnd();
    EXPECT_EQ(Rows(), expected);
    EXPECT_TRUE(m_messages.Errors().isEmpty());
    // Each scanned PDF gives no rows and one note, and the same file listed twice gives two
    // identical notes.
    const QString scanned =
        Fixture("scanned.pdf") + QStringLiteral(": no text in this PDF (a scanned image?)");
    EXPECT_EQ(m_messages.Informed(), (QStringList{QStringLiteral("2 notes on the files read:\n") +
                                                      scanned + QStringLiteral("\n") + scanned,
                                                  QStringLiteral("Done.")}));
}

// Two copies of the labels PDF are dropped as one folder, one of them in a subfolder with an
// upper-case extension. Dropping must add both.
TEST_F(ExtractionRunTest, ADroppedFolderOfPdfsGivesTheRowsOfTheirTexts) {
    const std::string pdf = test::ReadAll(kFixtures + "/labels.pdf");
    m_dir.Write("drop/b/second.PDF", pdf);
    m_dir.Write("drop/a.pdf", pdf);
    PosixFileSystem fileSystem;
    DropPaths(m_inputs, {QString::fromStdString((m_dir.path() / "drop").string())}, fileSystem);
    ASSERT_EQ(m_inputs.Count(), 2);
    RunToEnd();
    const std::vector<std::string> fromPdfs = Rows();
    m_results.Clear();
    m_inputs.Clear();
    m_inputs.Append(Fixture("labels.txt"));
    m_inputs.Append(Fixture("labels.txt"));
    RunToEnd();
    EXPECT_EQ(fromPdfs, Rows());
    // Reading them must give the same rows as two copies of labels.txt, which is 2 files × 6
    // labels × 3 rows = 36.
    EXPECT_EQ(fromPdfs.size(), 2u * 6u * 3u);  // per label: the line above, the state line, a gap
}

// Seven notes make a box of seven lines: the count line, the first five notes, and a line for the
// 2 notes left out.
TEST_F(ExtractionRunTest, ManyNotesShowTheirCountAndTheFirstFewAndAMissingConverterIsSaidOnce) {
    for (int i = 0; i < 7; ++i) {
        m_inputs.Append(Fixture("scanned.pdf"));
    }
    RunToEnd();
    ASSERT_EQ(m_messages.Informed().size(), 2);
    const QStringList lines = m_messages.Informed()[0].split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines[0], QStringLiteral("7 notes on the files read:"));
    EXPECT_EQ(lines[6], QStringLiteral("... and 2 more."));

    // The fake is made with an empty script, the missing-converter case this test checks. Even
    // though the zip's PDF entry needs the converter, this is one note, not an error box.
    test::FakePdfConverter none("");
    m_messages.shown.clear();
    m_inputs.Append(Fixture("letters.zip"));  // its PDF entry needs the converter too
    RunToEnd();
    EXPECT_TRUE(m_messages.Errors().isEmpty());
    EXPECT_EQ(m_messages.Informed(),
              (QStringList{QStringLiteral(
                               "1 note on the files read:\nPDF files cannot be read: the converter "
                               "tallistro-pdf is missing from the program's folder (install the "
                               "program again)"),
                           QStringLiteral("Done.")}));
}

// The converter never ends. Destroying the run while it is stuck must end the converter process,
// and Finished must never fire.
TEST_F(ExtractionRunTest, SlowConversionsAskForPatienceAndAClosingWindowKillsTheConverter) {
    test::FakePdfConverter fake(test::FakePdfConverter::kWaitsForEver);
    m_inputs.Append(QString::fromStdString(fake.Pdf()));
    QSignalSpy patience(&Run(), &ExtractionRun::Finished);  // not expected to fire
    const pid_t child = StartUntilTheConverterHangs(fake, 1, 1);
    ASSERT_NE(child, 0);
    // Destroying the run mid-run stands in for the window closing.
    m_run.reset();  // the window closes mid-run
    EXPECT_TRUE(test::ProcessGone(child));
    EXPECT_TRUE(patience.isEmpty());
}

// Files are read ahead, yet each file's content is read again at its turn. A rewrite in between
// therefore shows in the rows, and a deletion is reported.
TEST_F(ExtractionRunTest, FilesChangedAfterPreparationAreReadAtTheirTurn) {
    AddFile("a.txt", "first\r\nConcord NH 03301\r\n");
    AddFile("b.txt", "old\r\nDover DE 19901\r\n");
    const QString deleted = AddFile("c.txt", "gone\r\nErie PA 16501\r\n");
    AddFile("d.txt", "kept\r\nReno NV 89501\r\n");
    // When the second file's turn begins, the files after the first have been read ahead;
    // then one is rewritten and one deleted.
    m_progress.onText = [&](const QString& text) {
        if (text == QStringLiteral("Please wait.. Processing file 2 of 4")) {
            // The test waits until the read-ahead is done, so the rewrite and deletion really come
            // after the files were prepared.
            Run().WaitForPreparedFiles();
            m_dir.Write("b.txt", "rewritten with more text\r\nNewark NJ 07102\r\n");
            std::filesystem::remove(deleted.toStdString());
        }
    };
    RunToEnd();
    EXPECT_EQ(Rows(),
              (std::vector<std::string>{"first", "Concord NH 03301", "", "rewritten with more text",
                                        "Newark NJ 07102", "", "kept", "Reno NV 89501", ""}));
    ASSERT_EQ(m_messages.Errors().size(), 1);
    EXPECT_TRUE(
        m_messages.Errors()[0].startsWith(deleted + QStringLiteral(": No such file or directory")));
    EXPECT_TRUE(m_messages.Errors()[0].contains(QStringLiteral("at line 144")));
    EXPECT_EQ(m_messages.Informed(), QStringList{QStringLiteral("Done.")});
}

TEST_F(ExtractionRunTest, StopEndsTheRunAfterTheFileInHand) {
    for (int i = 1; i <= 5; ++i) {
        AddFile("f" + std::to_string(i) + ".txt",
                "above\r\nTown" + std::to_string(i) + " NH 03301\r\n");
    }
    m_progress.onText = [&](const QString& text) {
        if (text == QStringLiteral("Please wait.. Processing file 2 of 5")) {
            // Stop, called during file 2's turn, lets that file finish and reads no file after it.
            Run().Stop();
        }
    };
    bool busyDuringMessage = true;
    m_messages.whileShown = [&](const test::FakeMessageBoxes::Shown&) {
        busyDuringMessage = m_busy.IsOn();
    };
    RunToEnd();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"above", "Town1 NH 03301", "", "above",
                                                "Town2 NH 03301", ""}))
        << "the rows of the files read, in order, and of no other";
    EXPECT_EQ(m_messages.Informed(), QStringList{QStringLiteral("Stopped after file 2 of 5.")});
    // The stop box carries the application title, unlike the error boxes with their fixed title.
    EXPECT_EQ(m_messages.shown.back().title, m_messages.applicationTitle);
    EXPECT_TRUE(m_messages.Errors().isEmpty());
    EXPECT_FALSE(busyDuringMessage);
    EXPECT_EQ(m_progress.values.back(), 0);
    EXPECT_EQ(m_progress.texts.last(), QStringLiteral("Progress Bar"));
    EXPECT_FALSE(Run().InProgress());

    m_progress.onText = nullptr;
    m_messages.shown.clear();
    m_results.Clear();
    RunToEnd();
    // A stop does not stick: a later run reads all five files, 5 × 3 = 15 rows.
    EXPECT_EQ(m_results.Count(), 15u) << "a new run afterwards reads every file";
    EXPECT_EQ(m_messages.Informed(), QStringList{QStringLiteral("Done.")});
}

// A file whose reading hangs (a converter that never ends) does not hold Stop up: the run
// ends at once with the files before it, the converter is killed, and no error is shown.
TEST_F(ExtractionRunTest, StopDoesNotWaitForAFileStillBeingRead) {
    test::FakePdfConverter fake(test::FakePdfConverter::kWaitsForEver);
    AddFile("first.txt", "above\r\nConcord NH 03301\r\n");
    m_inputs.Append(QString::fromStdString(fake.Pdf()));
    AddFile("last.txt", "below\r\nDover DE 19901\r\n");
    QSignalSpy finished(&Run(), &ExtractionRun::Finished);
    // File 2 of 3 is the PDF whose converter hangs.
    const pid_t child = StartUntilTheConverterHangs(fake, 2, 3);
    ASSERT_NE(child, 0);
    Run().Stop();
    // Finished must come on the loop's next turn, before the hanging reading returns, with only
    // file 1's rows.
    QCoreApplication::processEvents();  // the loop's next turn, no waiting for the worker
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(m_messages.Informed(), QStringList{QStringLiteral("Stopped after file 1 of 3.")});
    EXPECT_TRUE(m_messages.Errors().isEmpty());
    EXPECT_EQ(Rows(), (std::vector<std::string>{"above", "Concord NH 03301", ""}));
    EXPECT_FALSE(m_busy.IsOn());
    // The reading notices its cancel within 50 ms and kills the converter.
    EXPECT_TRUE(QTest::qWaitFor([&] { return test::ProcessGone(child); }, 5000));
    QTest::qWait(200);  // the cancelled reading comes back, and is dropped
    EXPECT_EQ(finished.size(), 1);
    // The late reading adds nothing, so only file 1's 3 rows remain.
    EXPECT_EQ(m_results.Count(), 3u);
}

// End to end through the window: the button, the list views and the progress bar.
TEST(ExtractionRunWindowTest, StartExtractingFillsTheResultList) {
    test::MainWindowHarness h;
    MainWindow& window = h.Start();
    window.Inputs().Append(QString::fromStdString(
        h.programFolder.Write("list.txt", "John Smith\nConcord NH 03301\n")));
    h.Combo("Combo1")->setCurrentIndex(2);  // 1 line above
    QSignalSpy finished(&window.Run(), &ExtractionRun::Finished);
    // PushButton3 starts the run. The results view then shows three rows (line above, state line
    // and gap), and the bar returns to 0 and its resting caption.
    h.Button("PushButton3")->click();
    ASSERT_TRUE(finished.wait(20000));
    auto* results = h.Find<FixedRowListView>("ListView2");
    ASSERT_EQ(results->model()->rowCount(), 3);
    EXPECT_EQ(results->model()->index(1, 0).data().toString(), QStringLiteral("Concord NH 03301"));
    EXPECT_EQ(h.Progress()->value(), 0);
    EXPECT_EQ(h.Progress()->format(), QStringLiteral("Progress Bar"));

    // PushButton9 clears the results view while leaving the input list as it was.
    h.Button("PushButton9")->click();
    EXPECT_EQ(results->model()->rowCount(), 0);
    EXPECT_EQ(window.Inputs().Count(), 1) << "clearing results leaves the input list alone";
}

TEST(ExtractionRunWindowTest, TheButtonAndEscStopARun) {
    test::MainWindowHarness h;
    MainWindow& window = h.Start();
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
        window.Inputs().Append(
            QString::fromStdString(h.programFolder.Write(name, "John Smith\nConcord NH 03301\n")));
    }
    h.Combo("Combo1")->setCurrentIndex(2);  // 1 line above
    QPushButton* start = h.Button("PushButton3");
    EXPECT_EQ(start->text(), QStringLiteral("Start Extracting"));
    QString captionDuringMessage;
    h.messages.whileShown = [&](const test::FakeMessageBoxes::Shown&) {
        captionDuringMessage = start->text();
    };

    QSignalSpy finished(&window.Run(), &ExtractionRun::Finished);
    start->click();
    // While a run works, the start button reads "Stop Extracting", and a second click on it stops
    // the run.
    EXPECT_EQ(start->text(), QStringLiteral("Stop Extracting"));
    start->click();  // the first file is in hand
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_EQ(h.messages.Informed(), QStringList{QStringLiteral("Stopped after file 1 of 3.")});
    // The caption is back to "Start Extracting" before the stop box is shown.
    EXPECT_EQ(captionDuringMessage, QStringLiteral("Start Extracting"));
    EXPECT_EQ(window.Results().Count(), 3u);

    // Esc reaches the window only when it is shown and active.
    window.show();
    QApplication::setActiveWindow(&window);
    start->click();
    QTest::keyClick(&window, Qt::Key_Escape);
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_EQ(h.messages.Informed().last(), QStringLiteral("Stopped after file 1 of 3."));
    EXPECT_EQ(start->text(), QStringLiteral("Start Extracting"));
    // The second stopped run adds another 3 rows to the first run's 3.
    EXPECT_EQ(window.Results().Count(), 6u);
    EXPECT_FALSE(window.Busy().IsOn());
}

// While a run works (the hourglass on), the pointer may still carry a row to another place,
// and the run reads each row at its turn; the Delete key removes nothing. The change is made
// while file 2 is in hand.
TEST(ExtractionRunWindowTest, TheInputListWhileARunWorks) {
    // Each case's change is made when the bar reaches 67, which is file 2 of 3 since 2/3 of 100
    // rounds to 67.
    struct Case {
        const char* name;
        std::function<void(test::MainWindowHarness&, QAbstractItemView&)> change;
        std::vector<std::string> rows;
    };
    auto centre = [](QAbstractItemView& view, int row) {
        return view.visualRect(view.model()->index(row, 0)).center();
    };
    const std::vector<Case> cases{
        {"the last row carried up one place",  // the list reads a, c, b: b's row is read again
         [&](test::MainWindowHarness&, QAbstractItemView& view) {
             // A click selects row 2 first; then press, move and release on row 1's centre carry
             // it up one place.
             QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, centre(view, 2));
             QTest::mousePress(view.viewport(), Qt::LeftButton, {}, centre(view, 2));
             QTest::mouseMove(view.viewport(), centre(view, 1));
             QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, centre(view, 1));
         },
         {"Ann", "Dover DE 19901", "", "Bo", "Erie PA 16501", "", "Bo", "Erie PA 16501", ""}},
        {"the Delete key on a selected row",
         [&](test::MainWindowHarness& h, QAbstractItemView& view) {
             // Pressing Delete on a selected row during a run removes nothing: the count stays 3
             // and c is read at its turn.
             view.setCurrentIndex(h.window->Inputs().index(2));
             QTest::keyClick(&view, Qt::Key_Delete);
         },
         {"Ann", "Dover DE 19901", "", "Bo", "Erie PA 16501", "", "Cy", "Reno NV 89501", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::MainWindowHarness h;
        MainWindow& window = h.Start();
        window.show();
        for (const auto& [name, text] : {std::pair{"a.txt", "Ann\r\nDover DE 19901"},
                                         std::pair{"b.txt", "Bo\r\nErie PA 16501"},
                                         std::pair{"c.txt", "Cy\r\nReno NV 89501"}}) {
            window.Inputs().Append(QString::fromStdString(h.programFolder.Write(name, text)));
        }
        h.Combo("Combo1")->setCurrentIndex(2);  // 1 line above
        auto* view = h.Find<QAbstractItemView>("ListView1");
        bool changed = false;
        bool busyWhenChanged = false;
        // valueChanged gives the bar's integer percent, so the check compares against 67 rather
        // than a fraction.
        QObject::connect(h.Progress(), &QProgressBar::valueChanged, [&](int percent) {
            if (!changed && percent == 67) {  // file 2 of 3
                changed = true;
                busyWhenChanged = window.Busy().IsOn();
                c.change(h, *view);
            }
        });
        QSignalSpy finished(&window.Run(), &ExtractionRun::Finished);
        h.Button("PushButton3")->click();
        ASSERT_TRUE(finished.wait(20000));
        EXPECT_TRUE(changed);
        EXPECT_TRUE(busyWhenChanged);
        EXPECT_EQ(window.Inputs().Count(), 3);
        std::vector<std::string> rows;
        for (std::size_t r = 0; r < window.Results().Count(); ++r) {
            rows.emplace_back(window.Results().Text(r));
        }
        EXPECT_EQ(rows, c.rows);
        EXPECT_TRUE(h.messages.Errors().isEmpty());
        EXPECT_EQ(h.messages.Informed(), QStringList{QStringLiteral("Done.")});
    }
}

TEST(ExtractionRunWindowTest, ClosingTheWindowEndsTheRunWithoutAWord) {
    test::MainWindowHarness h;
    MainWindow& window = h.Start();
    for (const char* name : {"a.txt", "b.txt"}) {
        window.Inputs().Append(
            QString::fromStdString(h.programFolder.Write(name, "John Smith\nConcord NH 03301\n")));
    }
    // The window is closed right after the run starts. The run must end with no box shown and the
    // pointer restored, and HasWorkInFlight is polled for up to 20 seconds.
    h.Button("PushButton3")->click();
    window.close();
    QTRY_VERIFY_WITH_TIMEOUT(!window.HasWorkInFlight(), 20000);
    // Queued events are handled so that any late box would be recorded before the check.
    QApplication::processEvents();
    EXPECT_TRUE(h.messages.shown.empty()) << "no message after the window has closed";
    EXPECT_FALSE(window.Busy().IsOn());
}

}  // namespace
}  // namespace tallistro
