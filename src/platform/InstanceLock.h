#pragma once
// Refuses a second running copy of the same program type: a lock file in the
// user's runtime folder, released when the holder ends (or dies).

#include <QLockFile>
#include <QString>
#include <memory>

class InstanceLock {
public:
    // True when this process now holds the lock of the program type.
    bool TryClaim(const QString& programType);
    QString Path() const { return path_; }

private:
    QString path_;
    std::unique_ptr<QLockFile> lock_;
};
