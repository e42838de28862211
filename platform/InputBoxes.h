#pragma once
// A modal prompt for one line of text, with the application title as caption.

#include <QString>

namespace tallistro {

class InputBoxes {
public:
    virtual ~InputBoxes() = default;
    // The typed text; empty when the user cancels or leaves it empty.
    virtual QString Ask(const QString& prompt, const QString& defaultText) = 0;
};

}  // namespace tallistro
