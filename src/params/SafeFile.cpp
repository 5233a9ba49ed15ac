/*
 * Provides three ways of writing files built on POSIX calls: an append that is synced before it
 * returns, the setting aside of a cut-off last line, and replacement of a whole file through a
 * temporary file and one rename. Before each real system call, Injected lets a test hook fail that
 * step. Every failure's errno is turned by FileErrorFromErrno into a numbered run-time error.
 * FileReplacement writes to an mkstemp file beside the resolved target. Its Commit syncs and
 * closes that file, optionally runs MakeBackup, renames it over the target and syncs the folder.
 * RemoveStaleTemporaries matches the names that NewVersionPrefix and BackupTempPrefix produce, so
 * those prefixes and its tag rules must change together.
 */
#include "params/SafeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>

SafeFileGlobals SafeFiles;

namespace {

// The injected failure looks like a failing disk; at the link it looks like
// a file system without links, which the copy then stands in for.
bool Injected(FileStep step) {
    // With no hook installed, or a hook that returns false, the real step runs.
    if (!SafeFiles.FailFileStep || !SafeFiles.FailFileStep(step))
        return false;
    // EXDEV is one of the link errors MakeBackup tolerates, so an injected link failure drives it
    // into the copy path instead of failing the backup.
    errno = step == FileStep::BackupLink ? EXDEV : EIO;
    return true;
}

QByteArray Native(const QString& path) {
    return QFile::encodeName(path);
}

bool WriteAll(int fd, QByteArrayView bytes) {
    const char* p = bytes.data();
    qsizetype left = bytes.size();
    // write may store fewer bytes than asked, so the loop continues from where it stopped, and a
    // write interrupted by a signal (EINTR) is retried.
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

bool EndsWithLineEnd(int fd) {
    struct stat st {};
    // An empty file, or one that cannot be examined, counts as ending with a line end, so nothing
    // is prepended to it and nothing is set aside from it.
    if (::fstat(fd, &st) != 0 || st.st_size == 0)
        return true;
    char last = 0;
    // A lone CR counts as a line end as well as LF.
    return ::pread(fd, &last, 1, st.st_size - 1) == 1 && (last == '\n' || last == '\r');
}

// The file a path names, through any symbolic links, so that replacing it
// does not turn a link into a plain file.
QString ResolvedTarget(const QString& path) {
    const QFileInfo info(path);
    if (info.isSymLink()) {
        const QString target = info.canonicalFilePath();
        // An empty canonical path (a dangling link) falls back to the link's own absolute path.
        if (!target.isEmpty())
            return target;
    }
    return info.absoluteFilePath();
}

// The temporary names of FileReplacement and MakeBackup.
QString NewVersionPrefix(const QString& name) {
    // The leading dot hides the file; for "data.csv" the new version is ".data.csv.new-" followed
    // by mkstemp's six characters.
    return "." + name + ".new-";
}
QString BackupTempPrefix(const QString& name) {
    return "." + name + ".tmp-";
}

// Closes a descriptor when it goes out of scope.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    // Closes now; false (errno set) when closing failed.
    bool Close() {
        const int fd = fd_;
        // The descriptor is forgotten before closing, so the destructor never closes it a second
        // time, even when this close fails.
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

// Where the file's last line begins: just after its last line end, or 0.
bool LastLineStart(int fd, off_t size, off_t& start) {
    char buffer[1 << 16];
    off_t end = size;
    while (end > 0) {
        // Reads backwards in chunks of at most 64 KiB; for a size of 100000, the first chunk is
        // 34464..100000 and the next is 0..34464.
        const off_t from = std::max<off_t>(0, end - off_t(sizeof buffer));
        const ssize_t n = ::pread(fd, buffer, size_t(end - from), from);
        // A short read counts as failure; errno may then be unset, which is why the caller falls
        // back to EIO.
        if (n != end - from)
            return false;
        for (ssize_t i = n - 1; i >= 0; --i) {
            if (buffer[i] == '\n' || buffer[i] == '\r') {
                // Starts just past the line end: in "a\r\nb" the last line starts at 3.
                start = from + i + 1;
                return true;
            }
        }
        end = from;
    }
    // With no line end anywhere, the whole file is the last line.
    start = 0;
    return true;
}

bool OnlyBlanks(int fd, off_t from, off_t to) {
    char buffer[1 << 16];
    while (from < to) {
        const ssize_t n =
            ::pread(fd, buffer, size_t(std::min<off_t>(to - from, sizeof buffer)), from);
        // End of file before `to` (n == 0) counts as failure, like a read error.
        if (n <= 0)
            return false;
        for (ssize_t i = 0; i < n; ++i)
            if (buffer[i] != ' ' && buffer[i] != '\t')
                return false;
        from += n;
    }
    return true;
}

bool CopyRange(int in, off_t from, off_t to, int out) {
    char buffer[1 << 16];
    while (from < to) {
        const ssize_t n =
            ::pread(in, buffer, size_t(std::min<off_t>(to - from, sizeof buffer)), from);
        if (n <= 0)
            return false;
        if (!WriteAll(out, QByteArrayView(buffer, n)))
            return false;
        from += n;
    }
    return true;
}

bool SyncFolder(const QString& dir) {
    // Syncing the directory itself makes a rename, link or new entry in it durable.
    const int fd = ::open(Native(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

QString FileStepName(FileStep step) {
    // Indexed by int(step), so the order must match the FileStep enumerators exactly.
    static const char* const names[] = {"AppendOpen", "AppendWrite", "AppendSync",   "AppendClose",
                                        "NewCreate",  "NewWrite",    "NewSync",      "NewClose",
                                        "BackupLink", "BackupCopy",  "BackupRename", "Replace",
                                        "DirSync"};
    return QString::fromLatin1(names[int(step)]);
}

FileError FileErrorFromErrno(int error) {
    switch (error) {
        case ENOENT:
            return {53, QStringLiteral("File not found")};
        case ENOTDIR:
            return {76, QStringLiteral("Path not found")};
        case EACCES:
        case EPERM:
        case EROFS:
        case ETXTBSY:
            return {70, QStringLiteral("Permission denied")};
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return {61, QStringLiteral("Disk full")};
        case EIO:
            return {57, QStringLiteral("Device I/O error")};
        case EMFILE:
        case ENFILE:
            return {67, QStringLiteral("Too many files")};
        case ENAMETOOLONG:
            return {52, QStringLiteral("Bad file name or number")};
        // Any errno not listed above becomes error 75.
        default:
            return {75, QStringLiteral("Path/File access error")};
    }
}

bool HasNoWritePermission(const QString& path) {
    struct stat st {};
    // A path that cannot be examined (for example, a missing one) is not reported as read only;
    // the later open reports the real error.
    if (::stat(Native(path).constData(), &st) != 0)
        return false;
    // 0222 tests all three write bits; access() also covers a file that has write bits but does
    // not let this user write.
    return (st.st_mode & 0222) == 0 || ::access(Native(path).constData(), W_OK) != 0;
}

std::optional<FileError> AppendDurably(const QString& path, QByteArrayView bytes) {
    // Checked before opening, so that root, whom open would allow, still gets the read-only error.
    if (HasNoWritePermission(path))
        return FileErrorFromErrno(EACCES);
    int fd = -1;
    if (!Injected(FileStep::AppendOpen))
        fd = ::open(Native(path).constData(), O_RDWR | O_APPEND | O_CLOEXEC);
    if (fd < 0)
        return FileErrorFromErrno(errno);
    // A hand-edited file may lack the final line end; the new row must not
    // run on from its last line.
    bool ok = !Injected(FileStep::AppendWrite) && (EndsWithLineEnd(fd) || WriteAll(fd, "\r\n")) &&
              WriteAll(fd, bytes) && !Injected(FileStep::AppendSync) && ::fsync(fd) == 0;
    int error = ok ? 0 : errno;
    // An injected close failure still closes the descriptor. It reports EIO only when nothing
    // earlier failed, so the first error is kept.
    if (Injected(FileStep::AppendClose)) {
        ::close(fd);
        if (ok)
            error = EIO;
        ok = false;
    } else if (::close(fd) != 0 && ok) {
        error = errno;
        ok = false;
    }
    if (!ok)
        return FileErrorFromErrno(error);
    return std::nullopt;
}

std::optional<FileError> SetAsideUnfinishedLine(const QString& path, const QString& asidePath,
                                                bool& setAside) {
    // Cleared first, so every early return reports that nothing was set aside.
    setAside = false;
    Fd file(::open(Native(path).constData(), O_RDWR | O_CLOEXEC));
    if (file.get() < 0)
        return FileErrorFromErrno(errno);
    struct stat st {};
    if (::fstat(file.get(), &st) != 0)
        return FileErrorFromErrno(errno);
    off_t start = 0;
    if (EndsWithLineEnd(file.get()))
        return std::nullopt;
    if (!LastLineStart(file.get(), st.st_size, start))
        return FileErrorFromErrno(errno ? errno : EIO);
    if (OnlyBlanks(file.get(), start, st.st_size))
        return std::nullopt;
    {
        Fd aside(
            ::open(Native(asidePath).constData(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
        if (aside.get() < 0)
            return FileErrorFromErrno(errno);
        // A CR LF goes first only if the aside file's last line is unfinished, so the copied bytes
        // always start a line of their own. Close is checked as part of success.
        const bool ok = (EndsWithLineEnd(aside.get()) || WriteAll(aside.get(), "\r\n")) &&
                        CopyRange(file.get(), start, st.st_size, aside.get()) &&
                        WriteAll(aside.get(), "\r\n") && ::fsync(aside.get()) == 0 && aside.Close();
        if (!ok)
            return FileErrorFromErrno(errno ? errno : EIO);
    }
    // The folder sync's result is ignored. Truncation happens only after the aside copy is synced,
    // so a crash in between leaves the line in at least one file.
    SyncFolder(QFileInfo(asidePath).absolutePath());
    // For "1\r\n2\r\n3" (size 7), start is 6: the "3" is copied aside and the file is cut to 6
    // bytes.
    if (::ftruncate(file.get(), start) != 0 || ::fsync(file.get()) != 0 || !file.Close())
        return FileErrorFromErrno(errno);
    setAside = true;
    return std::nullopt;
}

void RemoveStaleTemporaries(const QString& path, const QString& backupPath) {
    // Only names of exactly the temporary form: the prefix and then a tag of
    // letters and digits (mkstemp's six, or a hexadecimal number).
    auto removeBeside = [](const QFileInfo& file, const QString& prefix, qsizetype tagLength) {
        const QDir dir = file.absoluteDir();
        for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
            if (!name.startsWith(prefix))
                continue;
            const QStringView tag = QStringView(name).sliced(prefix.size());
            // Backup tags are hexadecimal numbers of a 32-bit value, so their length varies;
            // tagLength 0 accepts any length from 1 to 16, while new versions need exactly 6.
            if (tag.isEmpty() || tag.size() > 16 || (tagLength > 0 && tag.size() != tagLength))
                continue;
            // Only ASCII letters and digits, so a name such as ".data.csv.new-ab.txt" is left
            // alone.
            if (!std::all_of(tag.begin(), tag.end(),
                             [](QChar c) { return c.unicode() < 128 && c.isLetterOrNumber(); }))
                continue;
            ::unlink(Native(dir.filePath(name)).constData());
        }
    };
    // New versions are created beside the resolved target, not beside a link that names it, so
    // that is where they are looked for.
    const QFileInfo target(ResolvedTarget(path));
    removeBeside(target, NewVersionPrefix(target.fileName()), 6);
    const QFileInfo backup(backupPath);
    removeBeside(backup, BackupTempPrefix(backup.fileName()), 0);
}

bool SameFile(const QString& a, const QString& b) {
    struct stat sa {
    }, sb{};
    // Device and inode numbers are compared, so two hard links, or a symbolic link and its target,
    // match. If either stat fails, the result is false.
    return ::stat(Native(a).constData(), &sa) == 0 && ::stat(Native(b).constData(), &sb) == 0 &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// A constructor failure is recorded in error_ and leaves fd_ at -1; Write and Commit then return
// false at once.
FileReplacement::FileReplacement(const QString& path) : target_(ResolvedTarget(path)) {
    const QFileInfo info(target_);
    dir_ = info.absolutePath();
    struct stat st {};
    const bool exists = ::stat(Native(target_).constData(), &st) == 0;
    // An existing read-only file is refused before any temporary file is created.
    if (exists && HasNoWritePermission(target_)) {
        Fail(EACCES);
        return;
    }
    if (Injected(FileStep::NewCreate)) {
        Fail(errno);
        return;
    }
    // mkstemp replaces the XXXXXX in place and creates the file exclusively, so the real temporary
    // name is read back from `pattern`.
    QByteArray pattern = Native(dir_ + "/" + NewVersionPrefix(info.fileName()) + "XXXXXX");
    fd_ = ::mkstemp(pattern.data());
    if (fd_ < 0) {
        Fail(errno);
        return;
    }
    tempPath_ = QFile::decodeName(pattern);
    // The new version keeps the old one's permissions.
    ::fchmod(fd_, exists ? (st.st_mode & 07777) : 0644);
}

FileReplacement::~FileReplacement() {
    if (fd_ >= 0)
        ::close(fd_);
    // Before the rename, the temporary name still holds the unfinished version and is removed;
    // after it, the name no longer exists.
    if (!committed_ && !tempPath_.isEmpty())
        ::unlink(Native(tempPath_).constData());
}

bool FileReplacement::Fail(int error) {
    // Only the first error is kept. The return value is always false, so callers can write `return
    // Fail(...)`.
    if (!error_)
        error_ = FileErrorFromErrno(error);
    return false;
}

bool FileReplacement::Write(QByteArrayView bytes) {
    if (error_)
        return false;
    if (Injected(FileStep::NewWrite) || !WriteAll(fd_, bytes))
        return Fail(errno);
    return true;
}

bool FileReplacement::Commit(const QString& backupPath) {
    if (error_)
        return false;
    if (Injected(FileStep::NewSync) || ::fsync(fd_) != 0)
        return Fail(errno);
    // Cleared before closing, so the destructor does not close the descriptor again, whatever
    // close returns.
    const int fd = fd_;
    fd_ = -1;
    if (Injected(FileStep::NewClose)) {
        ::close(fd);
        return Fail(EIO);
    }
    if (::close(fd) != 0)
        return Fail(errno);
    // The backup is made after the new version is on disk and before the rename, so the target
    // holds a complete old or new version at every moment. If the backup fails, the target is
    // untouched and the destructor removes the temporary file.
    if (!backupPath.isEmpty() && !MakeBackup(backupPath))
        return false;
    if (Injected(FileStep::Replace) ||
        ::rename(Native(tempPath_).constData(), Native(target_).constData()) != 0)
        return Fail(errno);
    // Set as soon as the rename succeeds, so a later folder-sync failure reports an error without
    // the destructor unlinking anything.
    committed_ = true;
    if (Injected(FileStep::DirSync) || !SyncFolder(dir_))
        return Fail(errno);
    return true;
}

// The old version gets the backup's name while keeping its own: a second
// link where the file system has them, otherwise a synced copy. Either is
// made under a temporary name first, so an older backup is replaced in one
// step as well.
bool FileReplacement::MakeBackup(const QString& backupPath) {
    const QByteArray target = Native(target_);
    if (::access(target.constData(), F_OK) != 0)
        return true;  // nothing to keep
    const QFileInfo backupInfo(backupPath);
    const QString temp = backupInfo.absolutePath() + "/" + BackupTempPrefix(backupInfo.fileName()) +
                         QString::number(QRandomGenerator::global()->generate(), 16);
    const QByteArray tempName = Native(temp);
    bool linked = false;
    // A link gives the old version a second name without copying it; the later rename of the new
    // version replaces only the target's directory entry, so the linked data survives as the
    // backup.
    if (!Injected(FileStep::BackupLink) && ::link(target.constData(), tempName.constData()) == 0) {
        linked = true;
    } else if (errno != EPERM && errno != EXDEV && errno != EMLINK && errno != ENOTSUP &&
               errno != ENOSYS) {
        return Fail(errno);
    }
    if (!linked) {
        if (Injected(FileStep::BackupCopy))
            return Fail(errno);
        const int in = ::open(target.constData(), O_RDONLY | O_CLOEXEC);
        if (in < 0)
            return Fail(errno);
        // O_EXCL refuses to overwrite a file that already has the temporary name.
        const int out = ::open(tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (out < 0) {
            const int error = errno;
            ::close(in);
            return Fail(error);
        }
        char buffer[1 << 16];
        ssize_t n = 0;
        bool ok = true;
        while (ok && (n = ::read(in, buffer, sizeof buffer)) != 0)
            ok = n > 0 ? WriteAll(out, QByteArrayView(buffer, n)) : errno == EINTR;
        ok = ok && ::fsync(out) == 0;
        // errno is taken before the closes, which could change it.
        const int error = errno;
        ::close(in);
        ok = ::close(out) == 0 && ok;
        if (!ok) {
            ::unlink(tempName.constData());
            return Fail(error);
        }
    }
    if (Injected(FileStep::BackupRename) ||
        ::rename(tempName.constData(), Native(backupPath).constData()) != 0) {
        const int error = errno;
        ::unlink(tempName.constData());
        return Fail(error);
    }
    return true;
}

QString BackupFileName(const QString& fileName) {
    // "dir/data.csv" gives "dir/data.BAK" and "dir/data" gives "dir/data.BAK". The dot is searched
    // for only in the base name, so "d.x/data" gives "d.x/data.BAK".
    const QString base = QFileInfo(fileName).fileName();
    const QString folder = fileName.left(fileName.size() - base.size());
    const qsizetype dot = base.lastIndexOf(u'.');
    QString backup = dot < 0 ? fileName + ".BAK" : folder + base.left(dot + 1) + "BAK";
    // "dir/data.BAK" would map to itself, so it becomes "dir/data.BAK.BAK".
    if (backup == fileName)
        backup = fileName + ".BAK";
    return backup;
}
