#pragma once
// The progress bar as long work drives it: a percentage and a text. Its idle text is
// "Progress Bar", which every command that changes the text puts back when it ends.

#include <QString>

namespace tallistro {

inline constexpr char kIdleProgressText[] = "Progress Bar";

class ProgressDisplay {
public:
    virtual ~ProgressDisplay() = default;
    virtual void SetValue(double percent) = 0;
    virtual void SetText(const QString& text) = 0;
};

}  // namespace tallistro
