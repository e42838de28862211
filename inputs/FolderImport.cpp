/*
 * Fills the input list from the folder button and from drops of local files and folders, with the
 * walking itself done on BackgroundWalk's single worker. WalkRows lists one tree through
 * ListFolderTree, hands each file to FoundRows as soon as it is met, and collects the odd-name
 * left-outs; DropRows expands dropped folders with "*.*" and keeps every other path as it is.
 * AddAllFilesInFolder asks for an extension and a folder, saves both answers, holds the busy
 * pointer until the walk's completion step, and appends each batch as it arrives.
 * InputListDropTarget filters a view's viewport drag events and passes accepted drops to
 * StartDropWalk. Appending to the list and showing messages happen only in the batch and
 * completion steps.
 */
#include "FolderImport.h"

#include <QAbstractItemView>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QMimeData>
#include <QUrl>
#include <memory>

#include "ErrorReport.h"
#include "ExternalContract.h"
#include "FolderTree.h"
#include "ShownText.h"

namespace tallistro {

namespace {

// The local paths a drag carries, or nothing when it carries anything but local files.
std::optional<QStringList> DroppedPaths(const QMimeData* data) {
    // Null mime data, or a drag without URLs, is refused outright.
    if (data == nullptr || !data->hasUrls()) {
        return std::nullopt;
    }
    QStringList paths;
    for (const QUrl& url : data->urls()) {
        // One non-local URL refuses the whole drag, so a mixed drag adds nothing at all.
        if (!url.isLocalFile()) {
            return std::nullopt;
        }
        paths << url.toLocalFile();
    }
    // An empty URL list counts as nothing to accept, so both the drag-over and the drop ignore it.
    return paths.isEmpty() ? std::nullopt : std::optional<QStringList>(paths);
}

}  // namespace

QString FolderPatternFor(const QString& extensionAnswer) {
    return QString::fromStdString(ExtensionPattern(extensionAnswer.toStdString()));
}

QString UnshowableNamesText(const std::vector<std::string>& paths) {
    if (paths.empty()) {
        return {};
    }
    // Only the first three names are listed. For example, five paths give "5 file(s) or
    // folder(s)…", then three names, then "(and 2 more)".
    constexpr std::size_t kNamesShown = 3;
    QStringList shown;
    for (std::size_t i = 0; i < paths.size() && i < kNamesShown; ++i) {
        shown << ShownText(paths[i]);
    }
    QString text = QStringLiteral(
                       "%1 file(s) or folder(s) were left out because their names are not valid "
                       "UTF-8 or hold control characters:\r\r%2")
                       .arg(paths.size())
                       .arg(shown.join(QStringLiteral("\r")));
    if (paths.size() > kNamesShown) {
        text += QStringLiteral("\r(and %1 more)").arg(paths.size() - kNamesShown);
    }
    return text;
}

std::vector<QString> WalkRows(const QString& folder, const QString& pattern, FileSystem& fileSystem,
                              std::vector<std::string>* unshowable, FoundRows* found) {
    std::vector<LeftOutEntry> leftOut;
    // With found given, each file is decoded to a QString and passed on the moment the walk meets
    // it, so batches reach the window before ListFolderTree returns.
    WalkOptions options{false, &leftOut, {}};
    if (found != nullptr) {
        options.found = [found](const std::string& file) {
            found->Add(QFile::decodeName(QByteArray::fromStdString(file)));
        };
    }
    // Paths go to the file system in the local 8-bit encoding through QFile::encodeName and come
    // back through decodeName.
    const std::vector<std::string> files = ListFolderTree(
        QFile::encodeName(folder).toStdString(), pattern.toStdString(), fileSystem, {}, options);
    // Every left-out entry is visited, but only OddName entries are moved out, and only when
    // unshowable is given.
    for (LeftOutEntry& entry : leftOut) {
        // Only names matter here: the window skips whatever else it cannot read silently.
        if (unshowable != nullptr && entry.reason == LeftOutEntry::Reason::OddName) {
            unshowable->push_back(std::move(entry.path));
        }
    }
    // The rows are also returned whole; the background callers discard this value and rely on
    // found instead.
    std::vector<QString> rows;
    rows.reserve(files.size());
    for (const std::string& file : files) {
        rows.push_back(QFile::decodeName(QByteArray::fromStdString(file)));
    }
    return rows;
}

std::vector<QString> DropRows(const QStringList& paths, FileSystem& fileSystem,
                              std::vector<std::string>* unshowable, FoundRows* found) {
    std::vector<QString> rows;
    for (const QString& path : paths) {
        // Each dropped path is tested on its own, and a folder's files take the folder's place, so
        // rows keep the drop order.
        if (fileSystem.IsFolderPath(QFile::encodeName(path).toStdString())) {
            std::vector<QString> inFolder =
                WalkRows(path, QStringLiteral("*.*"), fileSystem, unshowable, found);
            rows.insert(rows.end(), std::make_move_iterator(inFolder.begin()),
                        std::make_move_iterator(inFolder.end()));
        } else {
            // A non-folder is kept unchanged without any check that it exists, and found gets the
            // same row so batches keep that order.
            rows.push_back(path);
            if (found != nullptr) {
                found->Add(path);
            }
        }
    }
    return rows;
}

std::size_t ImportFolderTree(InputListModel& list, const QString& folder, const QString& pattern,
                             FileSystem& fileSystem, std::vector<std::string>* unshowable) {
    // No FoundRows is passed here, so every row arrives in a single Append on the calling thread.
    const std::vector<QString> rows = WalkRows(folder, pattern, fileSystem, unshowable);
    list.Append(rows);
    return rows.size();
}

void DropPaths(InputListModel& list, const QStringList& paths, FileSystem& fileSystem,
               std::vector<std::string>* unshowable) {
    list.Append(DropRows(paths, fileSystem, unshowable));
}

void StartDropWalk(const QStringList& paths, InputListModel& list, FileSystem& fileSystem,
                   MessageBoxes& messages, BackgroundWalk& walks) {
    // A failed walk adds nothing and never ends the program.
    walks.Start(
        [paths, &fileSystem](FoundRows& found, BackgroundWalk::Result& result) {
            // The paths are copied into the work, while the file system is captured by reference.
            // result.rows is not set here: the walk's completion step fills it from the rows
            // passed on.
            DropRows(paths, fileSystem, &result.unshowable, &found);
        },
        [&list](std::vector<QString>& rows) { list.Append(rows); },
        [&messages](BackgroundWalk::Result& result) {
            // Only the names a row cannot show are reported for a drop, and no busy hold is taken.
            if (!result.unshowable.empty()) {
                messages.Inform(UnshowableNamesText(result.unshowable));
            }
        });
}

void FolderImport::AddAllFilesInFolder() {
    const QString extension =
        m_parts.inputs.Ask(QString::fromUtf8(kExtensionPrompt),
                           m_parts.settings.Read(QString::fromUtf8(contract::kFolderExtensionKey),
                                                 QStringLiteral("*")));
    // An empty answer ends the import before anything is stored. The prompt is pre-filled with the
    // saved extension, or "*" when none is saved.
    if (extension.isEmpty()) {
        return;
    }
    // The extension is saved before the folder dialog opens, so it is kept even if the folder
    // dialog is cancelled.
    m_parts.settings.Write(QString::fromUtf8(contract::kFolderExtensionKey), extension);
    const QString lastFolder =
        m_parts.settings.Read(QString::fromUtf8(contract::kLastFolderKey), QString());
    const QString folder =
        m_parts.dialogs.ChooseFolder(QString::fromUtf8(kChooseFolderTitle), lastFolder);
    if (folder.isEmpty()) {
        return;
    }
    m_parts.settings.Write(QString::fromUtf8(contract::kLastFolderKey), folder);
    // The answer is stored as typed; only the pattern is cleaned of a leading "*." or ".".
    const QString pattern = FolderPatternFor(extension);
    // The move-only Hold sits in a shared_ptr because std::function needs copyable captures. The
    // busy state lasts until the completion step releases it, or until the abandoned walk's steps
    // are destroyed.
    auto busy = std::make_shared<BusyPointer::Hold>(m_parts.busy.Take());
    FileSystem& fileSystem = m_parts.fileSystem;
    // Rows found before a failure of the walk stay: each names a file that is there.
    m_parts.walks.Start(
        [folder, pattern, &fileSystem](FoundRows& found, BackgroundWalk::Result& result) {
            // The returned rows are discarded; the rows reach the list only through found.
            WalkRows(folder, pattern, fileSystem, &result.unshowable, &found);
        },
        [this](std::vector<QString>& rows) { m_parts.list.Append(rows); },
        [this, busy, folder, pattern](BackgroundWalk::Result& result) {
            // The folder expander reports its own failures under its own location.
            const bool walked = ErrorTrap(m_parts.messages, contract::FolderWalk::kPlace)
                                    .Run(contract::FolderWalk::kWalk, [&] {
                                        // The worker's error text is raised again here on the UI
                                        // thread as a StepFailure, so ErrorTrap handles it under
                                        // the folder-walk place. The two messages below depend on
                                        // walked.
                                        if (!result.error.isEmpty()) {
                                            throw StepFailure(result.error);
                                        }
                                    });
            // The hold is released before any message is shown, so the busy pointer is already off
            // when the message appears.
            busy->Release();
            if (walked && !result.unshowable.empty()) {
                m_parts.messages.Inform(UnshowableNamesText(result.unshowable));
            }
            // result.rows counts the rows passed on in batches, so zero means nothing matched. For
            // example, a folder holding only .doc files with the pattern "*.txt" gives this
            // message.
            if (walked && result.rows == 0) {
                m_parts.messages.Inform(QStringLiteral("No files matching %1 were found in %2.")
                                            .arg(ShownText(pattern), ShownText(folder)));
            }
        });
}

InputListDropTarget::InputListDropTarget(QAbstractItemView& view, InputListModel& list,
                                         FileSystem& fileSystem, MessageBoxes& messages,
                                         BackgroundWalk& walks)
    : QObject(&view), m_list(list), m_fileSystem(fileSystem), m_messages(messages), m_walks(walks) {
    // Both the view and its viewport accept drops, and the filter sits on the viewport, which is
    // where Qt delivers a view's drag events.
    view.setAcceptDrops(true);
    view.viewport()->setAcceptDrops(true);
    view.setDropIndicatorShown(false);
    view.viewport()->installEventFilter(this);
}

// Every drag-enter, drag-move and drop is consumed here, so the view's own drop handling never
// runs; all other events go to the base class.
bool InputListDropTarget::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDropEvent*>(event);
            if (DroppedPaths(drag->mimeData())) {
                drag->acceptProposedAction();
            } else {
                drag->ignore();
            }
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            if (const auto paths = DroppedPaths(drop->mimeData())) {
                // The drop is accepted before the walk starts, so the drag source gets its answer
                // without waiting for the listing.
                drop->acceptProposedAction();
                // The walk runs on a worker, so the drag source is released at once.
                StartDropWalk(*paths, m_list, m_fileSystem, m_messages, m_walks);
            } else {
                drop->ignore();
            }
            return true;
        }
        default:
            return QObject::eventFilter(watched, event);
    }
}

}  // namespace tallistro
