#pragma once
// A settings store in memory, shared across "restarts" within one test.

#include <QMap>

#include "SettingsStore.h"

namespace tallistro::test {

class MemorySettingsStore final : public SettingsStore {
public:
    QString Read(const QString& key, const QString& defaultValue) override {
        return values.value(key, defaultValue);
    }
    void Write(const QString& key, const QString& value) override { values[key] = value; }

    QMap<QString, QString> values;
};

}  // namespace tallistro::test
