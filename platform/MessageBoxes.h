#pragma once
// Modal message boxes as the program uses them. Texts may hold CR or CR LF line breaks.

#include <QString>

namespace tallistro {

class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;

    // The caption of boxes without their own; set once at start-up.
    virtual void SetApplicationTitle(const QString& title) = 0;

    // OK button, no icon, the application title as caption.
    virtual void Inform(const QString& text) = 0;
    // Yes and No buttons, the application title as caption; true for Yes.
    virtual bool Ask(const QString& text) = 0;
    // The error report: exclamation icon, caption "Application Error", OK button.
    virtual void ReportError(const QString& text) = 0;
};

}  // namespace tallistro
