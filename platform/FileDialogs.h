#pragma once
// Modal file and folder choosers. Filters use Qt's syntax: "Name (*.a *.b);;All Files (*)".

#include <QString>
#include <QStringList>

namespace tallistro {

class FileDialogs {
public:
    virtual ~FileDialogs() = default;

    // Several existing files; empty when cancelled. Paths are absolute.
    virtual QStringList OpenFiles(const QString& title, const QString& filter) = 0;
};


}  // namespace tallistro
