#pragma once
// Writing files so that nothing is lost (the data file, configuration files): an appended row is on
// the disk when the call returns, and a rewritten file replaces the old one
// in a single rename, so that a complete data file stands under its name at
// every moment. Failures come back as the run-time error the person is told
// about; nothing here shows a message.
//
// Every step can be made to fail on purpose (SafeFiles.FailFileStep), so
// that a test can break a rewrite at each point and look at what is left. A
// failed link stands for a file system without links: the backup is then
// copied.

#include <QByteArrayView>
#include <QString>
#include <functional>
#include <optional>

enum class FileStep {
    AppendOpen,
    AppendWrite,
    AppendSync,
    AppendClose,
    NewCreate,  // the new version's temporary file beside the target
    NewWrite,
    NewSync,
    NewClose,
    BackupLink,    // the old version gets a second name ...
    BackupCopy,    // ... or, where links are not possible, is copied
    BackupRename,  // ... which then becomes the backup's name
    Replace,       // the new version is renamed over the target
    DirSync,
};
QString FileStepName(FileStep step);

struct SafeFileGlobals {
    // Test hook: returns true to make that step of writing a file fail as a
    // failing disk would.
    std::function<bool(FileStep)> FailFileStep;
};
extern SafeFileGlobals SafeFiles;

// A run-time error as the person is told it: a number and a description.
struct FileError {
    int number = 0;
    QString description;
};
FileError FileErrorFromErrno(int error);

// True when the file's permissions let nobody write it: it counts as read
// only even for a user (such as root) whom the system would let write.
bool HasNoWritePermission(const QString& path);

// Appends `bytes` to an existing file (a missing file is an error, not
// created): a CR LF goes first when the file does not end with a line end;
// then the data is flushed to the disk and the file closed.
std::optional<FileError> AppendDurably(const QString& path, QByteArrayView bytes);

// A file's last line without its line end is a write that was cut short (a
// kill or a power cut during an append), never a result. When the file has
// one, its bytes are appended, with a line end, to `asidePath` (created when
// missing) and synced there, and only then cut from the file. `setAside`
// tells whether there was such a line; a line of blanks only is left alone.
std::optional<FileError> SetAsideUnfinishedLine(const QString& path, const QString& asidePath,
                                                bool& setAside);

// Removes what interrupted rewrites of this file left beside it: the
// temporary new versions and the temporary backups.
void RemoveStaleTemporaries(const QString& path, const QString& backupPath);

// The backup's name: the text after the file name's last "." becomes "BAK";
// a name without "." (or one already ending in that) gets ".BAK" added.
QString BackupFileName(const QString& fileName);

// True when both names lead to the same existing file.
bool SameFile(const QString& a, const QString& b);

// A complete new version of a file, written beside it and put in its place
// by Commit. Until then, and after any failure, the file is untouched and
// the temporary file is removed.
class FileReplacement {
public:
    explicit FileReplacement(const QString& path);
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    bool Write(QByteArrayView bytes);
    // Syncs and closes the new version; when `backupPath` is not empty and
    // the file exists, the old version takes that name (replacing an older
    // backup); then the new version is renamed into place and the folder
    // synced. A failure after the rename leaves the new version in place.
    bool Commit(const QString& backupPath);

    const std::optional<FileError>& Error() const { return error_; }

private:
    bool Fail(int error);
    bool MakeBackup(const QString& backupPath);

    QString target_;
    QString dir_;
    QString tempPath_;
    int fd_ = -1;
    bool committed_ = false;
    std::optional<FileError> error_;
};
