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
    // A path to write, typed or chosen; empty when cancelled. Asks nothing about overwriting
    // (the program asks its own question).
    virtual QString SaveFile(const QString& title, const QString& filter) = 0;
    // A folder, starting at startFolder when it is given; empty when cancelled.
    virtual QString ChooseFolder(const QString& title, const QString& startFolder) = 0;
};

}  // namespace tallistro
