#pragma once
// Refuses a second running copy of the same program type: a lock file in the
// user's runtime folder, released when the holder ends (or dies).

#include <QLockFile>
#include <QString>
#include <memory>

class InstanceLock {
public:
    explicit InstanceLock(const QString& programType);
    // True when this process now holds the lock.
    bool TryClaim();
    QString Path() const { return path_; }

private:
    QString path_;
    std::unique_ptr<QLockFile> lock_;
};
