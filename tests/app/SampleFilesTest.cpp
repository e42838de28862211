// The sample files: the scrambler, the recorded list through a real settings file, and the
// button.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "ErrorReport.h"
#include "MainWindowHarness.h"
#include "QtSettingsStore.h"
#include "SampleFiles.h"

namespace tallistro {
namespace {

using test::MainWindowHarness;

// Each byte adds the key byte at the same position, cycling through the key. A sum above 255 drops
// by 255, not 256, so results stay within 1..255 and never reach 0.
TEST(ScrambleTest, WrapsBy255AndRestartsTheKey) {
    // 'l' is 108: 148 + 108 = 256 -> 1; 147 + 108 = 255 stays; 255 + 255 = 510 -> 255.
    EXPECT_EQ(ScrambleText("\x94", "l"), "\x01");
    EXPECT_EQ(ScrambleText("\x93", "l"), "\xFF");
    EXPECT_EQ(ScrambleText("\xFF", "\xFF"), "\xFF");
    // Unscrambling subtracts the key, and a result of 0 or less gains 255: 1 - 108 = -107 becomes
    // 148, and 255 - 255 = 0 becomes 255.
    EXPECT_EQ(UnscrambleText("\x01", "l"), "\x94");
    EXPECT_EQ(UnscrambleText("\xFF", "l"), "\x93");
    EXPECT_EQ(UnscrambleText("\xFF", "\xFF"), "\xFF");
    EXPECT_EQ(ScrambleText("", kScrambleKey), "");
    // The ninth character uses the key's first letter again: 'a' + 'l' = 97 + 108 = 205.
    EXPECT_EQ(static_cast<unsigned char>(ScrambleText("aaaaaaaaa", kScrambleKey)[8]), 205);
    EXPECT_EQ(ScrambleText("aaaaaaaaa", kScrambleKey)[0],
              ScrambleText("aaaaaaaaa", kScrambleKey)[8]);
    // Text longer than kScrambleMaxLength is refused with StepFailure instead of being scrambled.
    EXPECT_THROW(ScrambleText(std::string(kScrambleMaxLength + 1, 'a'), kScrambleKey), StepFailure);
}

TEST(ScrambleTest, EveryPathSurvivesTheSettingsFile) {
    const std::string paths =
        "/home/ann/Samples/a.txt|/srv/caf\xC3\xA9 \xE2\x82\xAC/\xF0\x9F\x93\x84 b.htm|"
        "/tmp/\x7F\x01 odd=;#[x]\\\"quote\"";
    // Collects every byte value except 0, so each possible nonzero byte is tested through the
    // scrambler and the settings file.
    std::string everyByte;
    for (int b = 1; b < 256; ++b) {
        everyByte.push_back(static_cast<char>(b));
    }
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Tallistro.conf"));
    for (const std::string& text : {paths, everyByte}) {
        const std::string scrambled = ScrambleText(text, kScrambleKey);
        for (char c : scrambled) {
            ASSERT_NE(c, '\0') << "every scrambled code lies in 1..255";
        }
        {
            QtSettingsStore store(file);
            store.Write(QStringLiteral("Snapshot"), BytesToStoredText(scrambled));
        }
        QtSettingsStore reread(file);
        EXPECT_EQ(
            UnscrambleText(StoredTextToBytes(reread.Read(QStringLiteral("Snapshot"), QString())),
                           kScrambleKey),
            text);
    }
}

TEST(SampleFilesTest, FirstStartRecordsAndTheButtonLoadsOnce) {
    MainWindowHarness h;
    // Samples are recorded sorted without regard to letter case, so A.htm comes before b.txt, and
    // the file in the subfolder is left out.
    for (const char* name : {"b.txt", "A.htm", "c.txt"}) {
        h.programFolder.Write(std::string("Samples/") + name, "Reno NV 89501");
    }
    h.programFolder.Write("Samples/sub/ignored.txt", "x");
    MainWindow& window = h.Start();
    const QString folder = QString::fromStdString((h.programFolder.path() / "Samples").string());
    const QString recorded = QString::fromStdString(UnscrambleText(
        StoredTextToBytes(h.settings.values[QStringLiteral("Snapshot")]), kScrambleKey));
    EXPECT_EQ(recorded, folder + "/A.htm|" + folder + "/b.txt|" + folder + "/c.txt");

    // B.TXT is in the list before the load, and all three samples are still added, which gives
    // four rows with A.htm, b.txt and c.txt after it.
    window.Inputs().Append(folder + "/B.TXT");  // differs in letter case: no obstacle
    // Each press asks the question. The second press adds no rows, and the sample folder is opened
    // only for the Yes answer.
    h.messages.answers = {false, true};
    h.Button("PushButton8")->click();
    h.Button("PushButton8")->click();
    ASSERT_EQ(window.Inputs().Count(), 4) << "the second press adds nothing";
    EXPECT_EQ(window.Inputs().Text(1), folder + "/A.htm");
    EXPECT_EQ(window.Inputs().Text(3), folder + "/c.txt");
    EXPECT_EQ(h.messages.Texts(test::FakeMessageBoxes::Kind::Ask),
              (QStringList{QString::fromUtf8(kOpenSamplesQuestion),
                           QString::fromUtf8(kOpenSamplesQuestion)}));
    EXPECT_EQ(h.desktop.opened, QStringList{folder}) << "opened only on Yes";
    // Loading the samples sets Combo2 to 2 and stores it, while Combo3 stays at 1.
    EXPECT_EQ(h.Combo("Combo2")->currentText(), QStringLiteral("2"));
    EXPECT_EQ(h.Combo("Combo3")->currentText(), QStringLiteral("1"));
    EXPECT_EQ(h.settings.values[QStringLiteral("Combo2")], QStringLiteral("2"));
}

TEST(SampleFilesTest, TheRecordedListDecidesNotTheFolder) {
    MainWindowHarness h;
    h.programFolder.Write("Samples/one.txt", "x");
    const std::string gone = h.programFolder.Write("Samples/two.txt", "x");
    h.Start();
    // The first start recorded one.txt and two.txt. After two.txt is removed and new.txt is added,
    // the button loads only one.txt, so the stored list decides which files are loaded.
    std::filesystem::remove(gone);
    h.programFolder.Write("Samples/new.txt", "x");
    MainWindow& window = h.Start();  // a restart records nothing new: the list is stored
    h.Button("PushButton8")->click();
    ASSERT_EQ(window.Inputs().Count(), 1);
    EXPECT_TRUE(window.Inputs().Text(0).endsWith(QStringLiteral("/Samples/one.txt")));
}

}  // namespace
}  // namespace tallistro
