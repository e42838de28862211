// The error report's exact wording, the trap's go-on rule, help and the application title.

#include <gtest/gtest.h>

#include "ApplicationTitle.h"
#include "ErrorReport.h"
#include "FakeMessageBoxes.h"
#include "HelpText.h"

namespace tallistro {
namespace {

TEST(ErrorReportTest, WordingIsExact) {
    EXPECT_EQ(FormatErrorReport(QStringLiteral("/data/a.txt: Permission denied"),
                                QString::fromUtf8(kProjectLocationPrefix), QStringLiteral("Form1"),
                                QStringLiteral("PushButton3_Click"), 144),
              QStringLiteral("/data/a.txt: Permission denied\r\nin Quorvant2021/08/31.Form1.PushButton3_Click "
                             "at line 144\r\rPlease email screenshot of this message to support@marrowfen.example"));
}

TEST(ErrorReportTest, TrapReportsAndGoesOn) {
    test::FakeMessageBoxes messages;
    ErrorTrap trap(messages, QStringLiteral("Form1"), QStringLiteral("Form_Load"));
    std::vector<int> ran;
    EXPECT_TRUE(trap.Run(100, [&] { ran.push_back(100); }));
    EXPECT_FALSE(trap.Run(102, [&] { throw StepFailure(QStringLiteral("broken")); }));
    EXPECT_FALSE(trap.Run(104, [&] { throw std::bad_alloc(); }));
    EXPECT_TRUE(trap.Run(106, [&] { ran.push_back(106); }));
    EXPECT_EQ(ran, (std::vector<int>{100, 106}));
    ASSERT_EQ(messages.Errors().size(), 2);
    EXPECT_TRUE(messages.Errors()[0].startsWith(QStringLiteral("broken\r\nin Quorvant2021/08/31.Form1.Form_Load at line 102\r\r")));
    EXPECT_TRUE(messages.Errors()[1].contains(QStringLiteral("at line 104")));
    EXPECT_EQ(messages.shown[0].title, QStringLiteral("Application Error"));
}

TEST(ApplicationTitleTest, CutsBackWordByWord) {
    EXPECT_EQ(ApplicationTitleFrom(QStringLiteral("Tallistro")), QStringLiteral("Tallistro"));
    EXPECT_EQ(ApplicationTitleFrom(QStringLiteral("Tallistro Pro")), QStringLiteral("Tallistro"));
    EXPECT_EQ(ApplicationTitleFrom(QStringLiteral("Aaaaaaaaaa Bbbbbbbbbb Cccccccccc Dddddddddd Eeeee Fff")),
              QStringLiteral("Aaaaaaaaaa Bbbbbbbbbb Cccccccccc"));
}

TEST(HelpTextTest, EndsWithTheContactPageAndUsesCarriageReturnsOnly) {
    const QString help = HelpText();
    EXPECT_TRUE(help.startsWith(QStringLiteral(
        "This software is designed to work with US contacts with known state abbreviations in them.\r\r"
        "The algorithm for this software is:\r\r1. Search inside all files")));
    EXPECT_TRUE(help.endsWith(QStringLiteral("Questions? Please contact Team Marrowfen at "
                                             "https://www.marrowfen.example/contact")));
    EXPECT_FALSE(help.contains(QLatin1Char('\n')));
    EXPECT_EQ(help.count(QLatin1Char('\r')), 13);
}

}  // namespace
}  // namespace tallistro
