#pragma once
// Filling the input list from folders: the folder button (an extension, then a folder, then
// the whole tree) and drops of files and folders. Both walk folders with ListFolderTree.

#include <QObject>
#include <QStringList>
#include <functional>
#include <string>
#include <vector>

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
    "Enter file extension to load:\r\r(* for all files, txt for all txt files, doc for all doc files, etc.)";
inline constexpr char kChooseFolderTitle[] = "Please select folder:";

// The walk's pattern for an answer to the extension prompt: "*.EXT". Answers written the way
// most people write an extension (".txt", "*.txt") mean the same as "txt"; "*" means all files.
QString FolderPatternFor(const QString& extensionAnswer);

// Appends every accepted file below folder matching pattern, in the walk's order, and returns
// how many were appended. yield is called once per folder and subfolder. Folders that refuse
// access are skipped silently; the paths of files and folders whose names a row cannot show
// are added to unshowable when given.
std::size_t ImportFolderTree(InputListModel& list, const QString& folder, const QString& pattern,
                             FileSystem& fileSystem, const std::function<void()>& yield = {},
                             std::vector<std::string>* unshowable = nullptr);

// Dropped paths in order: folders imported whole with "*.*", anything else appended unchanged.
void DropPaths(InputListModel& list, const QStringList& paths, FileSystem& fileSystem,
               const std::function<void()>& yield = {}, std::vector<std::string>* unshowable = nullptr);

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
                        MessageBoxes& messages);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    InputListModel& m_list;
    FileSystem& m_fileSystem;
    MessageBoxes& m_messages;
};

// Lets the event loop run, at most every few milliseconds, during long work on the UI thread.
std::function<void()> ThrottledEventLoopTurn();

}  // namespace tallistro
