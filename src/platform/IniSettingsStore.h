#pragma once
// The settings store as an INI file in the user's configuration folder
// (application "Korvane"); a section per program type and "AllApps".

#include <QSettings>
#include <memory>

#include "seams/SettingsStore.h"

class IniSettingsStore : public SettingsStore {
public:
    // The default file is the user's own; tests and tools may name another.
    IniSettingsStore();
    explicit IniSettingsStore(const QString& fileName);
    QString Get(const QString& section, const QString& key, const QString& defaultText) override;
    void Set(const QString& section, const QString& key, const QString& text) override;
    bool Flush() override;
    QString Location() const override { return settings_->fileName(); }
    QString FileName() const { return settings_->fileName(); }

private:
    std::unique_ptr<QSettings> settings_;
    bool madeOwnerOnly_ = false;  // the file, before the first value goes in
};
