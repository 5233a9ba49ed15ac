#pragma once
// The per-user settings store: application "Korvane", section, key -> text.

#include <QString>

class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    virtual QString Get(const QString& section, const QString& key, const QString& defaultText) = 0;
    virtual void Set(const QString& section, const QString& key, const QString& text) = 0;
    // Writes pending changes to permanent storage; false when they could not
    // be written.
    virtual bool Flush() { return true; }
    // Where the settings are kept, for messages; empty when nowhere on disk.
    virtual QString Location() const { return QString(); }
};
