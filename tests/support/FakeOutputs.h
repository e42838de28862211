/*
 * Four test doubles for the clipboard, the spreadsheet launcher, input boxes and the desktop. Each
 * answers from public fields that a test sets before or between calls, and records each call in
 * lists or counters for the test to check afterwards.
 */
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
    // Attempts are counted before the refuse check, so a test can see how often the code tried
    // even when every attempt failed.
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
    // Starts non-empty so a test can tell a cleared or overwritten clipboard from one left
    // untouched.
    QString text = QStringLiteral("previous contents");
    bool refuse = false;
    int clearAttempts = 0;
    int setAttempts = 0;
};

class FakeSpreadsheet final : public SpreadsheetLauncher {
public:
    bool IsAvailable() override { return available; }
    bool OpenAsNewWorkbook(const QString& path, QString& error) override {
        // A set launchError fails the launch without adding the path to opened; otherwise the path
        // is recorded and the call succeeds.
        if (!launchError.isEmpty()) {
            error = launchError;
            return false;
        }
        opened << path;
        return true;
    }
    // Ends the watch over the last launch as the program would: failure empty when it runs on.
    void EndWatch(const QString& failure = {}) {
        if (m_watchEnded) {
            // The handler is moved out and the member nulled before it runs, so a handler that
            // starts a new watch keeps it, and a second EndWatch call does nothing.
            const auto handler = std::move(m_watchEnded);
            m_watchEnded = nullptr;
            handler(failure);
        }
    }
    bool available = true;
    QString launchError;  // when set, the launch fails with it
    QStringList opened;
};

class FakeInputBoxes final : public InputBoxes {
public:
    QString Ask(const QString& prompt, const QString& defaultText) override {
        lastPrompt = prompt;
        lastDefault = defaultText;
        // Once the scripted answers run out, every prompt gets empty text; the prompt and default
        // are recorded first either way.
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
