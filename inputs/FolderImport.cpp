#include "FolderImport.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QMimeData>
#include <QUrl>
#include <memory>

#include "ErrorReport.h"
#include "FolderTree.h"
#include "PrintableText.h"

namespace tallistro {

namespace {

constexpr qint64 kTurnIntervalMs = 30;

// The local paths a drag carries, or nothing when it carries anything but local files.
std::optional<QStringList> DroppedPaths(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls()) {
        return std::nullopt;
    }
    QStringList paths;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile()) {
            return std::nullopt;
        }
        paths << url.toLocalFile();
    }
    return paths.isEmpty() ? std::nullopt : std::optional<QStringList>(paths);
}

}  // namespace

std::function<void()> ThrottledEventLoopTurn() {
    auto sinceTurn = std::make_shared<QElapsedTimer>();
    sinceTurn->start();
    return [sinceTurn] {
        if (sinceTurn->elapsed() >= kTurnIntervalMs) {
            QCoreApplication::processEvents();
            sinceTurn->restart();
        }
    };
}

QString FolderPatternFor(const QString& extensionAnswer) {
    QString extension = extensionAnswer;
    if (extension.startsWith(QLatin1String("*.")) && extension.size() > 2) {
        extension.remove(0, 2);
    } else if (extension.startsWith(QLatin1Char('.')) && extension.size() > 1) {
        extension.remove(0, 1);
    }
    return QStringLiteral("*.") + extension;
}

QString UnshowableNamesText(const std::vector<std::string>& paths) {
    if (paths.empty()) {
        return {};
    }
    constexpr std::size_t kNamesShown = 3;
    QStringList shown;
    for (std::size_t i = 0; i < paths.size() && i < kNamesShown; ++i) {
        shown << QString::fromStdString(PrintableText(paths[i]));
    }
    QString text = QStringLiteral("%1 file(s) or folder(s) were left out because their names are not valid "
                                  "UTF-8 or hold control characters:\r\r%2")
                       .arg(paths.size())
                       .arg(shown.join(QStringLiteral("\r")));
    if (paths.size() > kNamesShown) {
        text += QStringLiteral("\r(and %1 more)").arg(paths.size() - kNamesShown);
    }
    return text;
}

std::size_t ImportFolderTree(InputListModel& list, const QString& folder, const QString& pattern,
                             FileSystem& fileSystem, const std::function<void()>& yield,
                             std::vector<std::string>* unshowable) {
    std::vector<LeftOutEntry> leftOut;
    const std::vector<std::string> files = ListFolderTree(QFile::encodeName(folder).toStdString(),
                                                          pattern.toStdString(), fileSystem, yield,
                                                          WalkOptions{false, &leftOut});
    for (LeftOutEntry& entry : leftOut) {
        // Only names matter here: the window skips whatever else it cannot read silently.
        if (unshowable != nullptr && entry.reason == LeftOutEntry::Reason::OddName) {
            unshowable->push_back(std::move(entry.path));
        }
    }
    std::vector<QString> rows;
    rows.reserve(files.size());
    for (const std::string& file : files) {
        rows.push_back(QFile::decodeName(QByteArray::fromStdString(file)));
    }
    list.Append(rows);
    return rows.size();
}

void DropPaths(InputListModel& list, const QStringList& paths, FileSystem& fileSystem,
               const std::function<void()>& yield, std::vector<std::string>* unshowable) {
    for (const QString& path : paths) {
        if (fileSystem.IsFolderPath(QFile::encodeName(path).toStdString())) {
            ImportFolderTree(list, path, QStringLiteral("*.*"), fileSystem, yield, unshowable);
        } else {
            list.Append(path);
        }
    }
}

void FolderImport::AddAllFilesInFolder() {
    const QString extension = m_parts.inputs.Ask(QString::fromUtf8(kExtensionPrompt),
                                                 m_parts.settings.Read(QStringLiteral("Extension"), QStringLiteral("*")));
    if (extension.isEmpty()) {
        return;
    }
    m_parts.settings.Write(QStringLiteral("Extension"), extension);
    const QString lastFolder = m_parts.settings.Read(QStringLiteral("LastFolder"), QString());
    const QString folder = m_parts.dialogs.ChooseFolder(QString::fromUtf8(kChooseFolderTitle), lastFolder);
    if (folder.isEmpty()) {
        return;
    }
    m_parts.settings.Write(QStringLiteral("LastFolder"), folder);
    // The answer is stored as typed; only the pattern is cleaned of a leading "*." or ".".
    const QString pattern = FolderPatternFor(extension);
    std::size_t added = 0;
    bool walked = false;
    std::vector<std::string> unshowable;
    {
        const BusyPointer::Hold busy = m_parts.busy.Take();
        // The folder expander reports its own failures under its own location.
        walked = ErrorTrap(m_parts.messages, QStringLiteral("AddFolder"), QStringLiteral("GetSubDirectories2016"),
                           QString::fromUtf8(kFolderExpanderLocationPrefix))
                     .Run(100, [&] {
                         added = ImportFolderTree(m_parts.list, folder, pattern, m_parts.fileSystem,
                                                  ThrottledEventLoopTurn(), &unshowable);
                     });
    }
    if (walked && !unshowable.empty()) {
        m_parts.messages.Inform(UnshowableNamesText(unshowable));
    }
    if (walked && added == 0) {
        m_parts.messages.Inform(QStringLiteral("No files matching %1 were found in %2.").arg(pattern, folder));
    }
}

InputListDropTarget::InputListDropTarget(QAbstractItemView& view, InputListModel& list, FileSystem& fileSystem,
                                         MessageBoxes& messages)
    : QObject(&view), m_list(list), m_fileSystem(fileSystem), m_messages(messages) {
    view.setAcceptDrops(true);
    view.viewport()->setAcceptDrops(true);
    view.setDropIndicatorShown(false);
    view.viewport()->installEventFilter(this);
}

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
                drop->acceptProposedAction();
                std::vector<std::string> unshowable;
                try {
                    DropPaths(m_list, *paths, m_fileSystem, ThrottledEventLoopTurn(), &unshowable);
                } catch (const std::exception&) {
                    // A drop never ends the program; what was added stays.
                }
                if (!unshowable.empty()) {
                    // After the drop has finished: the drag source waits for it.
                    QMetaObject::invokeMethod(
                        this, [this, text = UnshowableNamesText(unshowable)] { m_messages.Inform(text); },
                        Qt::QueuedConnection);
                }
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
