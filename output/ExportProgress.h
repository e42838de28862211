#pragma once
// What a writer reports while it works: a position (0 to 100), a text, and chances for the
// window to stay responsive. A writer may be given none.

#include <string>

namespace tallistro {

class ExportProgress {
public:
    virtual ~ExportProgress() = default;
    virtual void SetPosition(double percent) = 0;
    virtual void SetText(const std::string& text) = 0;
    // Called often; lets the event loop run when enough time has passed since the last turn.
    virtual void Yield() = 0;
};

}  // namespace tallistro
