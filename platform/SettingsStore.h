#pragma once
// The per-user store of text settings. Every value lives under the application "Marrowfen"
// and the section "Tallistro"; a key never written reads as the caller's default.

#include <QString>

namespace tallistro {

class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    virtual QString Read(const QString& key, const QString& defaultValue) = 0;
    // Stored at once, so nothing is lost when the program ends abruptly.
    virtual void Write(const QString& key, const QString& value) = 0;
};

}  // namespace tallistro
