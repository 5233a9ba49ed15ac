/*
 * Claims a lock file per program type; for example, "Label Maker" gives Korvane-Label-Maker.lock
 * in the runtime folder, or the temp folder. tryLock(0) answers at once without waiting.
 */
#include "platform/InstanceLock.h"

#include <QDir>
#include <QStandardPaths>

bool InstanceLock::TryClaim(const QString& programType) {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    QString name = programType;
    name.replace(' ', '-');
    path_ = folder + "/Korvane-" + name + ".lock";
    lock_ = std::make_unique<QLockFile>(path_);
    lock_->setStaleLockTime(0);  // only a lock whose holder is gone is stale
    return lock_->tryLock(0);
}
