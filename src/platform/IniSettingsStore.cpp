#include "platform/IniSettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTextStream>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

namespace {

// A section or key name as the INI file writes it undone: "%XX" and "%UXXXX"
// are characters, a backslash in a key is the "/" of a group.
QString IniNameText(const QString& name) {
    QString out;
    for (qsizetype i = 0; i < name.size(); ++i) {
        bool ok = false;
        if (name[i] == '%' && name.mid(i + 1, 1) == "U") {
            const ushort code = name.mid(i + 2, 4).toUShort(&ok, 16);
            if (ok) {
                out += QChar(code);
                i += 5;
                continue;
            }
        } else if (name[i] == '%') {
            const ushort code = name.mid(i + 1, 2).toUShort(&ok, 16);
            if (ok) {
                out += QChar(code);
                i += 2;
                continue;
            }
        }
        out += name[i] == '\\' ? QChar('/') : name[i];
    }
    return out;
}

// The text after "key=" in the section, exactly as the file has it.
std::optional<QString> RawIniValue(const QString& fileName, const QString& section,
                                   const QString& key) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    QTextStream in(&file);
    bool inSection = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith('[') && line.endsWith(']')) {
            inSection = IniNameText(line.mid(1, line.size() - 2)) == section;
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (inSection && equals > 0 && IniNameText(line.left(equals).trimmed()) == key)
            return line.mid(equals + 1).trimmed();
    }
    return std::nullopt;
}

// The file holds the enciphered e-mail password: only its owner may read
// it. It is made owner-only before anything is written into it, and the
// settings library keeps the permissions of the file it replaces.
void MakeOwnerOnly(const QString& fileName) {
    if (!QFile::exists(fileName)) {
        QDir().mkpath(QFileInfo(fileName).absolutePath());
        const int fd = ::open(QFile::encodeName(fileName).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0)
            ::close(fd);
    }
    QFile::setPermissions(fileName, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// The file is replaced by a rename; the rename lasts only once the folder
// holding it is on the disk too.
bool SyncFolderOf(const QString& fileName) {
    const QByteArray folder = QFile::encodeName(QFileInfo(fileName).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

}  // namespace

IniSettingsStore::IniSettingsStore()
    : settings_(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                            QStringLiteral("Korvane"), QStringLiteral("Korvane"))) {
}

IniSettingsStore::IniSettingsStore(const QString& fileName)
    : settings_(std::make_unique<QSettings>(fileName, QSettings::IniFormat)) {}

QString IniSettingsStore::Get(const QString& section, const QString& key,
                              const QString& defaultText) {
    const QVariant value = settings_->value(section + "/" + key, defaultText);
    // An unquoted value with commas, as a person may type it into the file,
    // would come back as a list; the program only ever stores text.
    if (value.typeId() == QMetaType::QStringList)
        return RawIniValue(settings_->fileName(), section, key)
            .value_or(value.toStringList().join(','));
    return value.toString();
}

void IniSettingsStore::Set(const QString& section, const QString& key, const QString& text) {
    if (!madeOwnerOnly_) {
        MakeOwnerOnly(settings_->fileName());
        madeOwnerOnly_ = true;
    }
    settings_->setValue(section + "/" + key, text);
}

bool IniSettingsStore::Flush() {
    // QSettings writes the file through a synced temporary file renamed
    // into place.
    settings_->sync();
    if (QFile::exists(settings_->fileName()))
        MakeOwnerOnly(settings_->fileName());
    return settings_->status() == QSettings::NoError && SyncFolderOf(settings_->fileName());
}
