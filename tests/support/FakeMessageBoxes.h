#pragma once
// Records every box shown and answers questions from a script, at once, without a person.

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <vector>

#include "MessageBoxes.h"

namespace tallistro::test {

class FakeMessageBoxes final : public MessageBoxes {
public:
    enum class Kind { Inform, Ask, ErrorReport };
    struct Shown {
        Kind kind;
        QString text;
        QString title;
    };

    void SetApplicationTitle(const QString& title) override { applicationTitle = title; }
    void Inform(const QString& text) override { Record(Kind::Inform, text); }
    bool Ask(const QString& text) override {
        Record(Kind::Ask, text);
        if (answers.empty()) {
            return false;
        }
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void ReportError(const QString& text) override { Record(Kind::ErrorReport, text); }

    QStringList Texts(Kind kind) const {
        QStringList texts;
        for (const Shown& box : shown) {
            if (box.kind == kind) {
                texts << box.text;
            }
        }
        return texts;
    }
    QStringList Informed() const { return Texts(Kind::Inform); }
    QStringList Errors() const { return Texts(Kind::ErrorReport); }

    QString applicationTitle;
    std::vector<Shown> shown;
    std::deque<bool> answers;  // next answers to Ask; No when empty
    // Runs while a box is "open", as a person could act during a modal box.
    std::function<void(const Shown&)> whileShown;

private:
    void Record(Kind kind, const QString& text) {
        shown.push_back(
            {kind, text,
             kind == Kind::ErrorReport ? QStringLiteral("Application Error") : applicationTitle});
        if (whileShown) {
            whileShown(shown.back());
        }
    }
};

}  // namespace tallistro::test
