#pragma once
// Scripted clipboard and spreadsheet application.

#include <QStringList>

#include <deque>

#include "Clipboard.h"
#include "DesktopServices.h"
#include "InputBoxes.h"
#include "SpreadsheetLauncher.h"

namespace tallistro::test {

class FakeClipboard final : public Clipboard {
public:
    bool Clear() override {
        ++clearAttempts;
        if (refuse) {
            return false;
        }
        text.clear();
        return true;
    }
    bool SetText(const QString& value) override {
        ++setAttempts;
        if (refuse) {
            return false;
        }
        text = value;
        return true;
    }
    QString text = QStringLiteral("previous contents");
    bool refuse = false;
    int clearAttempts = 0;
    int setAttempts = 0;
};

class FakeSpreadsheet final : public SpreadsheetLauncher {
public:
    bool IsAvailable() override { return available; }
    bool OpenAsNewWorkbook(const QString& path, QString&) override {
        opened << path;
        return true;
    }
    bool available = true;
    QStringList opened;
};

class FakeInputBoxes final : public InputBoxes {
public:
    QString Ask(const QString& prompt, const QString& defaultText) override {
        lastPrompt = prompt;
        lastDefault = defaultText;
        if (answers.empty()) {
            return {};
        }
        QString answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::deque<QString> answers;  // empty text = cancelled
    QString lastPrompt;
    QString lastDefault;
};

class FakeDesktop final : public DesktopServices {
public:
    void OpenFolder(const QString& path) override { opened << path; }
    void OpenFile(const QString& path) override { openedFiles << path; }
    QStringList opened;
    QStringList openedFiles;
};

}  // namespace tallistro::test
