/*
 * QSettings-backed SettingsStore. By default it uses the file under the user's configuration
 * folder, or any path given to the constructor.
 */
#pragma once

#include <QSettings>
#include <memory>

#include "SettingsStore.h"

namespace tallistro {

// An INI file; by default ~/.config/Marrowfen/Tallistro.conf (XDG_CONFIG_HOME honoured).
class QtSettingsStore final : public SettingsStore {
public:
    // The default path is worked out again for each construction that gives no path, so
    // XDG_CONFIG_HOME is read at that moment.
    explicit QtSettingsStore(const QString& filePath = DefaultFilePath());

    QString Read(const QString& key, const QString& defaultValue) override;
    void Write(const QString& key, const QString& value) override;

    static QString DefaultFilePath();

private:
    // Held by pointer, since QSettings can be neither copied nor moved.
    std::unique_ptr<QSettings> m_settings;
};

}  // namespace tallistro
