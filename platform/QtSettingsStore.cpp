/*
 * Reads and writes text settings in an INI file, every key under one section named by the
 * contract.
 */
#include "QtSettingsStore.h"

#include <QDir>

#include "ExternalContract.h"

namespace tallistro {

namespace {
// Built once at static initialisation and prefixed to every key, so key "X" is stored as
// "section/X".
const QString kSection = QString::fromUtf8(contract::kSettingsGroup);
}

QString QtSettingsStore::DefaultFilePath() {
    QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored just like an unset one, and the fallback is the home
    // folder's .config.
    if (configHome.isEmpty() || !QDir::isAbsolutePath(configHome)) {
        configHome = QDir::homePath() + QStringLiteral("/.config");
    }
    return configHome + QLatin1Char('/') + QString::fromUtf8(contract::kSettingsFile);
}

QtSettingsStore::QtSettingsStore(const QString& filePath)
    : m_settings(std::make_unique<QSettings>(filePath, QSettings::IniFormat)) {}

QString QtSettingsStore::Read(const QString& key, const QString& defaultValue) {
    return m_settings->value(kSection + QLatin1Char('/') + key, defaultValue).toString();
}

void QtSettingsStore::Write(const QString& key, const QString& value) {
    m_settings->setValue(kSection + QLatin1Char('/') + key, value);
    // sync after each write puts the value in the file at once.
    m_settings->sync();
}

}  // namespace tallistro
