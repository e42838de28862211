// The error report's exact wording, the trap's go-on rule, help and the application title.

#include <gtest/gtest.h>

#include "ApplicationTitle.h"
#include "ErrorReport.h"
#include "FakeMessageBoxes.h"
#include "HelpText.h"

namespace tallistro {
namespace {

// The report is pinned character for character: the message, a CRLF, the project prefix joined by
// dots to the form and procedure names, "at line" and the number, then two bare carriage returns
// before the support line. The prefix comes from the contract constant rather than being typed
// out, so that part of the text stays whatever the contract says.
TEST(ErrorReportTest, WordingIsExact) {
    EXPECT_EQ(
        FormatErrorReport(QStringLiteral("/data/a.txt: Permission denied"),
                          QString::fromUtf8(contract::kProjectPrefix), QStringLiteral("Form1"),
                          QStringLiteral("PushButton3_Click"), 144),
        QStringLiteral(
            "/data/a.txt: Permission denied\r\nin Quorvant2021/08/31.Form1.PushButton3_Click "
            "at line 144\r\rPlease email screenshot of this message to support@marrowfen.example"));
}

// Run takes a line number and a step. A step that throws, whether a StepFailure or a standard
// exception such as bad_alloc, makes Run return false and show one error box. The trap keeps
// going, so the later steps still run.
TEST(ErrorReportTest, TrapReportsAndGoesOn) {
    test::FakeMessageBoxes messages;
    ErrorTrap trap(messages, QStringLiteral("Form1"), QStringLiteral("Form_Load"));
    std::vector<int> ran;
    EXPECT_TRUE(trap.Run(100, [&] { ran.push_back(100); }));
    EXPECT_FALSE(trap.Run(102, [&] { throw StepFailure(QStringLiteral("broken")); }));
    EXPECT_FALSE(trap.Run(104, [&] { throw std::bad_alloc(); }));
    EXPECT_TRUE(trap.Run(106, [&] { ran.push_back(106); }));
    // Only the two steps that did not throw left a mark, so neither throw cut the sequence short.
    EXPECT_EQ(ran, (std::vector<int>{100, 106}));
    ASSERT_EQ(messages.Errors().size(), 2);
    // A StepFailure's own text opens the report, followed by the form and procedure given to the
    // trap and the number passed to that Run call.
    EXPECT_TRUE(messages.Errors()[0].startsWith(
        QStringLiteral("broken\r\nin Quorvant2021/08/31.Form1.Form_Load at line 102\r\r")));
    // A bad_alloc carries no text of the program's own, so only the line number passed with it is
    // checked.
    EXPECT_TRUE(messages.Errors()[1].contains(QStringLiteral("at line 104")));
    // Error boxes carry this fixed title, not the application title that the informing boxes use.
    EXPECT_EQ(messages.shown[0].title, QStringLiteral("Application Error"));
}

// Words are cut from the end whole, never partly. A one-word name stays as it is, while both the
// two-word and the six-word names lose trailing words.
TEST(ApplicationTitleTest, CutsBackWordByWord) {
    EXPECT_EQ(ApplicationTitleFrom(QStringLiteral("Tallistro")), QStringLiteral("Tallistro"));
    EXPECT_EQ(ApplicationTitleFrom(QStringLiteral("Tallistro Pro")), QStringLiteral("Tallistro"));
    EXPECT_EQ(ApplicationTitleFrom(
                  QStringLiteral("Aaaaaaaaaa Bbbbbbbbbb Cccccccccc Dddddddddd Eeeee Fff")),
              QStringLiteral("Aaaaaaaaaa Bbbbbbbbbb Cccccccccc"));
}

TEST(HelpTextTest, IsTheWholeTextWithCarriageReturnsOnly) {
    // Written out whole: the help box is read by users and quoted in support mail.
    EXPECT_EQ(
        HelpText(),
        QStringLiteral(
            "This software is designed to work with US contacts with known state abbreviations in "
            "them.\r\r"
            "The algorithm for this software is:\r\r"
            "1. Search inside all files for two letters surrounded by a space on both sides.\r"
            "2. If these two letters are known US state abbreviations (NH, MA, etc.) then remember "
            "this line "
            "number.\r"
            "3. Extract X number of lines above the 'state abbreviation line'.\r"
            "4. Extract Y number of lines below the 'state abbreviation line'.\r\r"
            "In other words, your files need to contain state abbreviations in order to "
            "extract.\r\r"
            "If you are working with HTML files, this software may run slowly and freeze but you "
            "just need to "
            "wait patiently. You can convert the HTML files to text files if the software runs too "
            "slow.\r\r"
            "PDF, Word (.docx, .doc), RTF, OpenDocument (.odt, .odp), PowerPoint (.pptx) and "
            "EPUB files are read for their text, mail (.eml, .mbox) for its messages and "
            "attachments, spreadsheets (.xlsx, .ods, .csv, .tsv) row by row, where a cell "
            "holding only a state code makes a state line, and archives (.zip, .tar, .tar.gz, "
            ".tgz, .tar.xz, .tar.bz2, .tar.zst, .7z, .rar, .iso and more) file by file; scans "
            "(images, and PDFs without text) are read by OCR when Tesseract is installed. "
            "Right-click the results for \"Save Results As CSV File\u2026\", \"Remove Duplicate "
            "Blocks\", \"Remove Blocks Without a Matching ZIP Code\", \"Summary\u2026\" (the "
            "counts and a map of the states), and \"Open Source File\" or \"Copy Source Path\" "
            "for the block under the pointer.\r\r"
            "Questions? Please contact Team Marrowfen at https://www.marrowfen.example/contact"));
}

}  // namespace
}  // namespace tallistro
