#pragma once
// What a writer reports while it works (a position from 0 to 100 and a text) and the stop it
// answers to. Writers run on a worker: they never touch the window, and they check the stop
// between rows and hand it to the file they write (see StopFlag). A writer may be given none.

#include <string>

#include "StopFlag.h"

namespace tallistro {

class ExportProgress {
public:
    virtual ~ExportProgress() = default;
    virtual void SetPosition(double percent) = 0;
    virtual void SetText(const std::string& text) = 0;
    // The stop this work answers to; nullptr when nothing can stop it.
    virtual StopFlag* Stop() { return nullptr; }
};

inline StopFlag* StopOf(ExportProgress* progress) {
    return progress ? progress->Stop() : nullptr;
}

inline bool StopRequested(ExportProgress* progress) {
    const StopFlag* stop = StopOf(progress);
    return stop && stop->Requested();
}

}  // namespace tallistro
