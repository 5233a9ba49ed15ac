#include "platform/IniSettingsStore.h"

IniSettingsStore::IniSettingsStore()
    : settings_(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                            QStringLiteral("Korvane"), QStringLiteral("Korvane"))) {
}

IniSettingsStore::IniSettingsStore(const QString& fileName)
    : settings_(std::make_unique<QSettings>(fileName, QSettings::IniFormat)) {}

QString IniSettingsStore::Get(const QString& section, const QString& key,
                              const QString& defaultText) {
    return settings_->value(section + "/" + key, defaultText).toString();
}

void IniSettingsStore::Set(const QString& section, const QString& key, const QString& text) {
    settings_->setValue(section + "/" + key, text);
}

void IniSettingsStore::Flush() {
    settings_->sync();
}
