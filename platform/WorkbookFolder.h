#pragma once
// The private folder where workbooks wait for the spreadsheet application to open them:
// $XDG_CACHE_HOME/Marrowfen/Tallistro/workbooks (or ~/.cache/...), readable by the user only.

#include <QString>

namespace tallistro {

class WorkbookFolder {
public:
    explicit WorkbookFolder(QString path = DefaultPath()) : m_path(std::move(path)) {}

    // A new file name in the folder, created if needed; empty with error when impossible.
    QString NewWorkbookPath(QString& error) const;
    // Removes workbooks older than a day; the application has long opened them.
    void RemoveOldWorkbooks() const;

    static QString DefaultPath();

private:
    QString m_path;
};

}  // namespace tallistro
