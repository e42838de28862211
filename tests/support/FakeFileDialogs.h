#pragma once
// Answers file dialogs from a script and remembers what was asked.

#include <QStringList>
#include <deque>

#include "FileDialogs.h"

namespace tallistro::test {

class FakeFileDialogs final : public FileDialogs {
public:
    QStringList OpenFiles(const QString& title, const QString& filter) override {
        lastTitle = title;
        lastFilter = filter;
        if (openAnswers.empty()) {
            return {};
        }
        QStringList answer = openAnswers.front();
        openAnswers.pop_front();
        return answer;
    }

    QString SaveFile(const QString& title, const QString& filter) override {
        lastTitle = title;
        lastFilter = filter;
        if (saveAnswers.empty()) {
            return {};
        }
        QString answer = saveAnswers.front();
        saveAnswers.pop_front();
        return answer;
    }

    QString ChooseFolder(const QString& title, const QString& startFolder) override {
        lastTitle = title;
        lastStartFolder = startFolder;
        if (folderAnswers.empty()) {
            return {};
        }
        QString answer = folderAnswers.front();
        folderAnswers.pop_front();
        return answer;
    }

    std::deque<QString> folderAnswers;    // empty text = cancelled
    QString lastStartFolder;
    std::deque<QStringList> openAnswers;  // empty list = cancelled
    std::deque<QString> saveAnswers;      // empty text = cancelled
    QString lastTitle;
    QString lastFilter;
};

}  // namespace tallistro::test
