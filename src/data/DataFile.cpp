#include "data/DataFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <new>
#include <optional>
#include <vector>

#include "core/ProgramGlobals.h"
#include "core/Services.h"
#include "data/DataGlobals.h"
#include "data/DataLine.h"
#include "data/Datasheet.h"
#include "data/DatasheetLayout.h"
#include "data/DatasheetView.h"
#include "data/Export.h"
#include "data/SafeFile.h"
#include "data/TextCodec.h"
#include "params/Parameters.h"
#include "params/Settings.h"

namespace {

// A failure that ends the reading of a file, reported as a run-time error.
struct RunTimeError {
    FileError error;
};

[[noreturn]] void ThrowErrno(int error) {
    throw RunTimeError{FileErrorFromErrno(error)};
}

constexpr int kHeaderMismatchLimit = 6;
constexpr int kStopReadingAt = 100;
constexpr int kAskToClearAbove = 15;
constexpr qsizetype kChunk = 1 << 20;
// A longer "line" is not a data line; only its start is kept.
constexpr qsizetype kMaxLine = 1 << 20;

// Reads a file line by line in large pieces. CR LF, LF and a lone CR all end
// a line. The whole file is checked for UTF-8 first, through the same
// handle, so the decision holds for the file as it was opened.
class LineReader {
public:
    explicit LineReader(const QString& path) {
        fd_ = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0)
            ThrowErrno(errno);
        buf_.resize(kChunk);
        Utf8Check check;
        while (Fill()) {
            check.Feed(QByteArrayView(buf_.constData(), end_));
            end_ = 0;
        }
        utf8_ = check.Valid();
        if (::lseek(fd_, 0, SEEK_SET) != 0)
            ThrowErrno(errno);
        eof_ = false;
        pos_ = end_ = 0;
    }
    ~LineReader() { ::close(fd_); }
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    bool Utf8() const { return utf8_; }

    // The next line without its line end; valid until the next call.
    bool Next(QByteArrayView& line) {
        if (discarding_ && !SkipRestOfLine())
            return false;
        for (;;) {
            if (skipLf_) {
                if (pos_ == end_ && !Refill())
                    return false;
                if (buf_[pos_] == '\n')
                    ++pos_;
                skipLf_ = false;
            }
            const char* data = buf_.constData();
            for (qsizetype i = pos_; i < end_; ++i) {
                if (data[i] != '\n' && data[i] != '\r')
                    continue;
                line = QByteArrayView(data + pos_, i - pos_);
                pos_ = i + 1;
                skipLf_ = data[i] == '\r';
                return true;
            }
            if (end_ - pos_ >= kMaxLine) {
                line = QByteArrayView(data + pos_, kMaxLine);
                pos_ += kMaxLine;
                discarding_ = true;
                return true;
            }
            if (!Refill()) {
                if (pos_ == end_)
                    return false;
                line = QByteArrayView(data + pos_, end_ - pos_);
                pos_ = end_;
                return true;
            }
        }
    }

    // True when nothing but line ends is left unread.
    bool AtEnd() {
        for (;;) {
            while (pos_ < end_) {
                if (buf_[pos_] != '\r' && buf_[pos_] != '\n')
                    return false;
                ++pos_;
            }
            if (!Refill())
                return true;
        }
    }

private:
    // Reads more after the unread part; false at the end of the file.
    bool Refill() {
        if (eof_)
            return false;
        if (pos_ > 0) {
            std::copy(buf_.constData() + pos_, buf_.constData() + end_, buf_.data());
            end_ -= pos_;
            pos_ = 0;
        }
        if (end_ == buf_.size())
            buf_.resize(buf_.size() * 2);
        return Fill();
    }

    bool Fill() {
        for (;;) {
            const ssize_t n = ::read(fd_, buf_.data() + end_, size_t(buf_.size() - end_));
            if (n > 0) {
                end_ += n;
                return true;
            }
            if (n == 0) {
                eof_ = true;
                return false;
            }
            if (errno != EINTR)
                ThrowErrno(errno);
        }
    }

    bool SkipRestOfLine() {
        for (;;) {
            while (pos_ < end_) {
                const char c = buf_[pos_++];
                if (c == '\n' || c == '\r') {
                    skipLf_ = c == '\r';
                    discarding_ = false;
                    return true;
                }
            }
            if (!Refill())
                return false;
        }
    }

    int fd_ = -1;
    QByteArray buf_;
    qsizetype pos_ = 0;
    qsizetype end_ = 0;
    bool eof_ = false;
    bool utf8_ = false;
    bool skipLf_ = false;
    bool discarding_ = false;
};

enum class Outcome { Accepted, Refused, Cleared };

void CreateIfMissing(const QString& fileName) {
    const QByteArray name = QFile::encodeName(fileName);
    if (::access(name.constData(), F_OK) == 0)
        return;
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        ThrowErrno(errno);
    ::close(fd);
}

// What keeps the file from being read and written, one line per reason.
QStringList Obstacles(const QString& fileName) {
    QStringList lines;
    struct stat st {};
    if (::stat(QFile::encodeName(fileName).constData(), &st) != 0)
        ThrowErrno(errno);
    if (HasNoWritePermission(fileName))
        lines << QStringLiteral("It is a read only file");
    if (QFileInfo(fileName).fileName().startsWith(u'.'))
        lines << QStringLiteral("It is a hidden file");
    if (S_ISDIR(st.st_mode))
        lines << QStringLiteral("It is a directory, not a file");
    return lines;
}

bool RefuseUnavailable(const QString& fileName) {
    const QStringList obstacles = Obstacles(fileName);
    if (obstacles.isEmpty())
        return false;
    MsgBox("Data file \"" + fileName + "\"\rcan not be opened for saving results:\r" +
               obstacles.join(u'\r'),
           Mb::Exclamation, QStringLiteral("FILE NOT AVAILABLE FOR READ/WRITE"));
    return true;
}

// The first line that is neither empty nor a comment.
bool FindHeader(LineReader& reader, QString& header) {
    QByteArrayView raw;
    QByteArray scratch;
    while (reader.Next(raw)) {
        const QByteArrayView line = LineAsUtf8(raw, reader.Utf8(), scratch).trimmed();
        if (line.isEmpty() || line.startsWith(';'))
            continue;
        header = QString::fromUtf8(line);
        return true;
    }
    return false;
}

void WriteHeaderLine(const QString& fileName) {
    QByteArray line;
    AppendFileLine(0, line);
    if (const auto error = AppendDurably(fileName, line))
        throw RunTimeError{*error};
}

// Header cells of the file that differ from the program's.
int CountHeaderMismatches() {
    const QString shiftJisMicro = QStringLiteral("\u0192\u00CA");
    const QString micro = QStringLiteral("\u00B5");
    bool muShown = false;
    int mismatches = 0;
    for (int c = 0; c < Data.NumCols; ++c) {
        QString field = Data.Fields[size_t(c)];
        if (field.contains(shiftJisMicro)) {
            field.replace(shiftJisMicro, micro);
            if (!muShown)
                MsgBox(QStringLiteral("Mu translated on input"), Mb::Information);
            muShown = true;
        }
        const bool importedColumn =
            Data.ImportMode && CurrentDatasheetLayout().ImportsOldFormat && c == 10;
        if (!field.isEmpty() && c != Data.ParamCol && !field.contains(micro) &&
            field != Data.grdResults.TextMatrix(0, c) && !importedColumn)
            ++mismatches;
    }
    return mismatches;
}

void OfferToKeepFileHeader() {
    DatasheetGrid& grid = Data.grdResults;
    grid.SetRows(3);
    PutFieldsInRow(2);
    DoEvents();
    const QString text =
        "Header line in file did not match the correct headers.\r"
        "This is usually a result of reading a data file written\r"
        "by an older version of " +
        Prog.ProgramType +
        ".\r\r"
        "You can save the new header to the data file by clicking\r"
        "\"Save data file\" after the data are loaded.\r\r"
        "The contents of the file header have been saved in the first row.\r"
        "Do you want to keep this row?";
    if (MsgBox(text, Mb::YesNo | Mb::Question, QStringLiteral("DATA HEADER MISMATCH")) == Mb::No)
        grid.SetRows(2);
}

// Reads the data lines into new rows. False when the person refuses an
// import; `imported` tells whether a line lacked the nominal-rate column.
bool ReadDataLines(LineReader& reader, qint64 fileSize, bool& imported) {
    DatasheetGrid& grid = Data.grdResults;
    DatasheetGrid::Batch batch(grid);
    grid.ReserveText(fileSize + fileSize / 8);
    SplitFields fields;
    QByteArray scratch;
    QByteArrayView raw;
    char number[24];
    while (Data.CorruptCount <= kStopReadingAt && reader.Next(raw)) {
        const QByteArrayView line = LineAsUtf8(raw, reader.Utf8(), scratch).trimmed();
        const int digits = std::snprintf(number, sizeof number, "%d", grid.Rows() - 1);
        const QByteArrayView lineNumber(number, digits);
        if (line.isEmpty() || line.startsWith(';')) {
            // An empty or comment line keeps its place as an empty row.
            grid.AppendStoredRow(lineNumber);
            continue;
        }
        SplitDataLine(line, Data.NumCols - 1, fields);
        const int before = fields.count;
        if (!CheckDataLine(fields))
            return false;
        imported = imported || fields.count > before;
        grid.AppendStoredRow(lineNumber, fields.packed);
    }
    Data.PartialRead = !reader.AtEnd();
    return true;
}

bool AskToClearCorruptData() {
    const QString text = "There were " + QString::number(Data.CorruptCount) +
                         " non-numeric items read.\r"
                         "Do you want to clear the table (without affecting the file contents)\r"
                         "and select another data file?";
    return MsgBox(text, Mb::YesNo | Mb::Question, QStringLiteral("CORRUPTED DATA?")) == Mb::Yes;
}

void SetNextSpecimenNumber() {
    const DatasheetGrid& grid = Data.grdResults;
    double largest = 0;
    bool any = false;
    for (int r = 2; r < grid.Rows(); ++r) {
        const QByteArrayView cell = grid.CellUtf8(r, 1);
        if (!IsNumberText(cell))
            continue;
        const double value = cell.toDouble();
        largest = any ? std::max(largest, value) : value;
        any = true;
    }
    const double next = any ? 1 + largest : 1;
    Param.SpecimenCount = int32_t(std::clamp(next, 1.0, 2147483647.0));
    DataView().ShowSpecimenCount();
}

void InsistOnSavingImport() {
    Go("The data file has been successfully imported but has not been saved to disc in its "
       "new form. You *must* now save it to disc. It is suggested that you do not "
       "save it to the same file.",
       {"&Ok"}, Mb::Information, "SAVE DATA");
    SaveDatasheetAs(true);
}

Outcome ReadIntoGrid(const QString& fileName) {
    DatasheetGrid& grid = Data.grdResults;
    grid.SetRows(2);
    Data.CorruptCount = 0;
    Data.PartialRead = false;
    CreateIfMissing(fileName);
    Data.DataDirectory = QFileInfo(fileName).absolutePath();
    if (RefuseUnavailable(fileName))
        return Outcome::Refused;

    QString header;
    std::optional<LineReader> reader;
    reader.emplace(fileName);
    if (!FindHeader(*reader, header)) {
        reader.reset();
        WriteHeaderLine(fileName);
        reader.emplace(fileName);
        if (!FindHeader(*reader, header))
            throw RunTimeError{{62, "Input past end of file"}};
    }
    bool imported = false;
    if (!ParseDataLine(header, &imported))
        return Outcome::Refused;
    Param.DataFileName = fileName;
    Data.CorruptCount = 0;

    const int mismatches = CountHeaderMismatches();
    grid.SetRows(2);
    if (mismatches > kHeaderMismatchLimit)
        OfferToKeepFileHeader();

    Data.CorruptCount = 0;
    if (!ReadDataLines(*reader, QFileInfo(fileName).size(), imported))
        return Outcome::Refused;
    if (Data.CorruptCount > kAskToClearAbove && AskToClearCorruptData()) {
        grid.SetRows(2);
        Param.DataFileName.clear();
        Data.PartialRead = false;
        return Outcome::Cleared;
    }
    SetNextSpecimenNumber();
    if (imported)
        InsistOnSavingImport();
    return Outcome::Accepted;
}

void ReportReadError(const FileError& error) {
    MsgBox("Error " + QString::number(error.number) + ", " + error.description +
               "\rencountered in module DataHandling.file2grd",
           Mb::Exclamation);
}

// The message for a result or an edit that did not reach the data file.
void ReportWriteFailure() {
    const QString text =
        "A problem was encountered while writing the experimental results\r"
        "to the data file. These results will be lost unless you export\r"
        "the datasheet to another data file.\r"
        "Do you want to export the datasheet now?";
    if (MsgBox(text, Mb::YesNo | Mb::Critical, QStringLiteral("ERROR WRITING RESULTS TO FILE")) ==
        Mb::Yes)
        DataView().ShowExportWindow();
}

// Data rows in file order: by the line number in column 0; rows without
// one (none that the program makes) follow in grid order.
std::vector<int> RowsInFileOrder() {
    const DatasheetGrid& grid = Data.grdResults;
    std::vector<std::pair<long long, int>> keyed;
    keyed.reserve(size_t(std::max(grid.Rows() - 2, 0)));
    for (int r = 2; r < grid.Rows(); ++r) {
        bool ok = false;
        const long long number = grid.CellUtf8(r, 0).toLongLong(&ok);
        keyed.emplace_back(ok ? number : (1LL << 62), r);
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<int> rows;
    rows.reserve(keyed.size());
    for (const auto& entry : keyed) rows.push_back(entry.second);
    return rows;
}

}  // namespace

bool file2grd(const QString& fileName) {
    // The datasheet as it was, brought back when this file is not taken, so
    // that the grid always matches the data file new results go to.
    DatasheetGrid previousGrid = std::move(Data.grdResults);
    Data.grdResults = previousGrid.FirstRows(2);
    const QString previousName = Param.DataFileName;
    const bool previousPartial = Data.PartialRead;
    Outcome outcome = Outcome::Refused;
    try {
        outcome = ReadIntoGrid(fileName);
    } catch (const RunTimeError& e) {
        ReportReadError(e.error);
    } catch (const std::bad_alloc&) {
        ReportReadError({7, QStringLiteral("Out of memory")});
    }
    if (outcome == Outcome::Refused) {
        Data.grdResults = std::move(previousGrid);
        Param.DataFileName = previousName;
        Data.PartialRead = previousPartial;
    }
    if (DatasheetView* view = Data.grdResults.View())
        view->GridReset();
    DataView().ShowDataFileName();
    SaveSettingValue(true, QStringLiteral("DataFileName"), Param.DataFileName);
    DataView().ScrollToEnd();
    return outcome == Outcome::Accepted;
}

bool AppendResultRow() {
    const int row = Data.grdResults.Rows() - 1;
    if (row < 2)
        return false;  // no result row to write
    std::optional<FileError> error;
    if (Param.DataFileName.isEmpty()) {
        error = FileErrorFromErrno(ENOENT);
    } else {
        QByteArray line;
        AppendFileLine(row, line);
        error = AppendDurably(Param.DataFileName, line);
    }
    FitColumnsToRow(row);
    if (!error)
        return true;
    ReportWriteFailure();
    return false;
}

bool RewriteDataFile() {
    if (Data.PartialRead) {
        MsgBox(QStringLiteral(
                   "Only the first part of the data file could be read, so it can not be\r"
                   "rewritten without losing the rest. The data file has not been changed;\r"
                   "export the datasheet to keep this change."),
               Mb::Exclamation, QStringLiteral("DATA FILE NOT REWRITTEN"));
        return false;
    }
    const QString fileName = Param.DataFileName;
    bool ok = false;
    if (!fileName.isEmpty()) {
        FileReplacement out(fileName);
        QByteArray buffer;
        AppendFileLine(0, buffer);
        for (int row : RowsInFileOrder()) {
            AppendFileLine(row, buffer);
            if (buffer.size() >= kChunk) {
                out.Write(buffer);
                buffer.clear();
            }
        }
        out.Write(buffer);
        ok = out.Commit(BackupFileName(fileName));
    }
    if (!ok)
        ReportWriteFailure();
    return ok;
}

QString BackupFileName(const QString& fileName) {
    const QString base = QFileInfo(fileName).fileName();
    const QString folder = fileName.left(fileName.size() - base.size());
    const qsizetype dot = base.lastIndexOf(u'.');
    QString backup = dot < 0 ? fileName + ".BAK" : folder + base.left(dot + 1) + "BAK";
    if (backup == fileName)
        backup = fileName + ".BAK";
    return backup;
}
