/*
 * Names the private workbook files and prunes old ones.
 */
#include "WorkbookFolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tallistro {

QString WorkbookFolder::DefaultPath() {
    QString cacheHome = qEnvironmentVariable("XDG_CACHE_HOME");
    // A relative XDG_CACHE_HOME is ignored just like an unset one, and the fallback is the home
    // folder's .cache.
    if (cacheHome.isEmpty() || !QDir::isAbsolutePath(cacheHome)) {
        cacheHome = QDir::homePath() + QStringLiteral("/.cache");
    }
    return cacheHome + QStringLiteral("/Marrowfen/Tallistro/workbooks");
}

QString WorkbookFolder::NewWorkbookPath(QString& error) const {
    // mkpath creates any missing parents and succeeds when the folder already exists.
    if (!QDir().mkpath(m_path)) {
        error = m_path + QStringLiteral(": the folder cannot be created");
        return {};
    }
    // Only the last folder is set to owner-only access; the outcome is not checked.
    QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString stamp =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    // Only the name is made here, with no file created. The stamp has millisecond precision, in
    // the form Results-yyyyMMdd-HHmmss-zzz.xlsx.
    return m_path + QStringLiteral("/Results-") + stamp + QStringLiteral(".xlsx");
}

void WorkbookFolder::RemoveOldWorkbooks() const {
    // A day before the current local time. A missing folder lists nothing, so nothing is removed.
    const QDateTime dayAgo = QDateTime::currentDateTime().addDays(-1);
    const QFileInfoList files =
        QDir(m_path).entryInfoList({QStringLiteral("*.xlsx")}, QDir::Files | QDir::NoSymLinks);
    for (const QFileInfo& file : files) {
        if (file.lastModified() < dayAgo) {
            QFile::remove(file.absoluteFilePath());
        }
    }
}

}  // namespace tallistro
