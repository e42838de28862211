/*
 * Shows Qt's static file and folder dialogs, parented to the window when it still exists.
 */
#include "QtFileDialogs.h"

#include <QFileDialog>

namespace tallistro {

QStringList QtFileDialogs::OpenFiles(const QString& title, const QString& filter) {
    // An empty start folder leaves the opening location to Qt. A cancelled dialog yields an empty
    // list.
    return QFileDialog::getOpenFileNames(m_parent, title, QString(), filter);
}

QString QtFileDialogs::SaveFile(const QString& title, const QString& filter) {
    // No selected-filter output is wanted. DontConfirmOverwrite leaves the overwrite question to
    // the caller.
    return QFileDialog::getSaveFileName(m_parent, title, QString(), filter, nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

QString QtFileDialogs::ChooseFolder(const QString& title, const QString& startFolder) {
    // A cancelled dialog returns an empty string.
    return QFileDialog::getExistingDirectory(m_parent, title, startFolder);
}

}  // namespace tallistro
