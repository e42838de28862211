#pragma once
// Hands a folder to the desktop's file manager.

#include <QString>

namespace tallistro {

class DesktopServices {
public:
    virtual ~DesktopServices() = default;
    // Opens the folder in the file manager; the answer is not needed by the caller.
    virtual void OpenFolder(const QString& path) = 0;
    // Opens the file with the desktop's application for its type.
    virtual void OpenFile(const QString& path) = 0;
};

// Through the desktop's URL handler with a file URL: never a shell command line.
class QtDesktopServices final : public DesktopServices {
public:
    void OpenFolder(const QString& path) override;
    void OpenFile(const QString& path) override;
};

}  // namespace tallistro
