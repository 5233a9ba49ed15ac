#include "platform/InstanceLock.h"

#include <QDir>
#include <QStandardPaths>

InstanceLock::InstanceLock(const QString& programType) {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) folder = QDir::tempPath();
    QString name = programType;
    name.replace(' ', '-');
    path_ = folder + "/Korvane-" + name + ".lock";
    lock_ = std::make_unique<QLockFile>(path_);
    lock_->setStaleLockTime(0);  // only a lock whose holder is gone is stale
}

bool InstanceLock::TryClaim() {
    return lock_->tryLock(0);
}
