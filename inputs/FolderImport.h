#pragma once
// Filling the input list from folders: the folder button (an extension, then a folder, then
// the whole tree) and drops of files and folders. Both walk folders with ListFolderTree.

#include <QObject>
#include <QStringList>
#include <functional>
#include <string>
#include <vector>

#include "BackgroundWalk.h"
#include "BusyPointer.h"
#include "FileDialogs.h"
#include "FileSystem.h"
#include "InputBoxes.h"
#include "InputListModel.h"
#include "MessageBoxes.h"
#include "SettingsStore.h"

class QAbstractItemView;

namespace tallistro {

inline constexpr char kExtensionPrompt[] =
    "Enter file extension to load:\r\r(* for all files, txt for all txt files, doc for all doc "
    "files, etc.)";
inline constexpr char kChooseFolderTitle[] = "Please select folder:";

// The walk's pattern for an answer to the extension prompt: "*.EXT". Answers written the way
// most people write an extension (".txt", "*.txt") mean the same as "txt"; "*" means all files.
QString FolderPatternFor(const QString& extensionAnswer);

// Every accepted file below folder matching pattern, in the walk's order; each is also added to
// found, when given, as soon as it is found. Folders that refuse access are skipped silently;
// the paths of files and folders whose names a row cannot show are added to unshowable when
// given. Touches no Qt object: runs on a worker.
std::vector<QString> WalkRows(const QString& folder, const QString& pattern, FileSystem& fileSystem,
                              std::vector<std::string>* unshowable = nullptr,
                              FoundRows* found = nullptr);

// Dropped paths in order: folders walked whole with "*.*", anything else kept unchanged.
// Runs on a worker like WalkRows.
std::vector<QString> DropRows(const QStringList& paths, FileSystem& fileSystem,
                              std::vector<std::string>* unshowable = nullptr,
                              FoundRows* found = nullptr);

// The same, appended to the list at once (on the calling thread); returns how many.
std::size_t ImportFolderTree(InputListModel& list, const QString& folder, const QString& pattern,
                             FileSystem& fileSystem,
                             std::vector<std::string>* unshowable = nullptr);
void DropPaths(InputListModel& list, const QStringList& paths, FileSystem& fileSystem,
               std::vector<std::string>* unshowable = nullptr);

// Adds dropped paths to the list as DropRows finds them, on the walks' worker; at the end,
// the message on names a row cannot show, if any. The list, messages and walks outlive the
// walk (the window owns them all). Files and folders named on the window's command line
// take this way too.
void StartDropWalk(const QStringList& paths, InputListModel& list, FileSystem& fileSystem,
                   MessageBoxes& messages, BackgroundWalk& walks);

// The one message at the end of an import that left out names a row cannot show: how many,
// and the first few, escaped. Empty when there were none.
QString UnshowableNamesText(const std::vector<std::string>& paths);

class FolderImport {
public:
    struct Parts {
        InputListModel& list;
        InputBoxes& inputs;
        FileDialogs& dialogs;
        SettingsStore& settings;
        MessageBoxes& messages;
        BusyPointer& busy;
        FileSystem& fileSystem;
        BackgroundWalk& walks;
    };
    explicit FolderImport(Parts parts) : m_parts(parts) {}

    void AddAllFilesInFolder();  // PushButton1_Click

private:
    Parts m_parts;
};

// Lets a list view take drops of local files and folders and refuses anything else.
class InputListDropTarget final : public QObject {
    Q_OBJECT
public:
    InputListDropTarget(QAbstractItemView& view, InputListModel& list, FileSystem& fileSystem,
                        MessageBoxes& messages, BackgroundWalk& walks);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    InputListModel& m_list;
    FileSystem& m_fileSystem;
    MessageBoxes& m_messages;
    BackgroundWalk& m_walks;
};

}  // namespace tallistro
