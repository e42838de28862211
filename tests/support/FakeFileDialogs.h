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
        return Next(openAnswers);
    }

    QString SaveFile(const QString& title, const QString& filter) override {
        lastTitle = title;
        lastFilter = filter;
        return Next(saveAnswers);
    }

    QString ChooseFolder(const QString& title, const QString& startFolder) override {
        lastTitle = title;
        lastStartFolder = startFolder;
        return Next(folderAnswers);
    }

    std::deque<QString> folderAnswers;  // empty text = cancelled
    QString lastStartFolder;
    std::deque<QStringList> openAnswers;  // empty list = cancelled
    std::deque<QString> saveAnswers;      // empty text = cancelled
    QString lastTitle;
    QString lastFilter;

private:
    // The next scripted answer; an empty one (a cancel) when the script has run out.
    template <typename Answer>
    static Answer Next(std::deque<Answer>& answers) {
        if (answers.empty()) {
            return {};
        }
        Answer answer = std::move(answers.front());
        answers.pop_front();
        return answer;
    }
};

}  // namespace tallistro::test
