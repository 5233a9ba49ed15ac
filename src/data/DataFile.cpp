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

#include "data/DataFileWindows.h"
#include "program/ProgramGlobals.h"
#include "seams/Services.h"
#include "data/DataGlobals.h"
#include "data/DataLine.h"
#include "data/Datasheet.h"
#include "program/DatasheetLayout.h"
#include "data/DatasheetView.h"
#include "data/Export.h"
#include "data/FileCharacters.h"
#include "params/SafeFile.h"
#include "params/TextCodec.h"
#include "params/Parameters.h"
#include "platform/UniqueFd.h"
#include "program/Settings.h"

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
// A quoted cell may hold line breaks (as other programs write them), but a
// quote left open by mistake must not swallow the rest of the file: past
// this many line breaks without its closing quote, the line ends at its
// first line break as any other.
constexpr int kMaxBreaksInQuotes = 100;

// Reads a file record by record in large pieces. CR LF, LF and a lone CR
// all end a line; inside a quoted cell they belong to the cell. A line is
// read whole, however long.
class LineReader {
public:
    explicit LineReader(const QString& path) {
        fd_ = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0)
            ThrowErrno(errno);
        buf_.resize(kChunk);
    }
    ~LineReader() { ::close(fd_); }
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // The next line without its line end; valid until the next call.
    bool Next(QByteArrayView& line) {
        if (skipLf_) {
            if (pos_ == end_ && !Refill())
                return false;
            if (buf_[pos_] == '\n')
                ++pos_;
            skipLf_ = false;
        }
        Scan scan;
        for (;;) {
            const qsizetype stop = scan.Run(buf_.constData() + pos_, end_ - pos_);
            if (stop >= 0)
                return Take(stop, line);
            if (!Refill()) {
                if (scan.firstBreak >= 0)  // a quote left open to the end
                    return Take(scan.firstBreak, line);
                if (pos_ == end_)
                    return false;
                line = QByteArrayView(buf_.constData() + pos_, end_ - pos_);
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
    // Finds the end of a record in the bytes from its start, fed in growing
    // pieces: where it stopped is kept, so that each byte is looked at once.
    struct Scan {
        enum class State { RecordStart, FieldStart, Unquoted, Quoted, AfterQuote, Comment };
        State state = State::RecordStart;
        qsizetype at = 0;           // bytes looked at so far
        qsizetype firstBreak = -1;  // the first line break inside quotes
        int breaks = 0;

        static bool IsSpecial(char c, char mark) { return c == mark || c == '\r' || c == '\n'; }

        // The length of the record when its end is among the bytes, else -1.
        qsizetype Run(const char* data, qsizetype size) {
            for (; at < size; ++at) {
                // Plain text inside a cell needs no decision: skip it quickly.
                if (state == State::Unquoted || state == State::Comment) {
                    while (at < size && !IsSpecial(data[at], ',')) ++at;
                } else if (state == State::Quoted) {
                    while (at < size && !IsSpecial(data[at], '"')) ++at;
                }
                if (at == size)
                    break;
                const char c = data[at];
                const bool lineEnd = c == '\r' || c == '\n';
                switch (state) {
                    case State::RecordStart:
                        if (c == ' ' || c == '\t')
                            break;
                        if (c == ';') {
                            state = State::Comment;
                            break;
                        }
                        [[fallthrough]];
                    case State::FieldStart:
                    case State::AfterQuote:
                        if (lineEnd)
                            return at;
                        state = c == '"'   ? State::Quoted
                                : c == ',' ? State::FieldStart
                                           : State::Unquoted;
                        break;
                    case State::Unquoted:
                    case State::Comment:
                        if (lineEnd)
                            return at;
                        if (c == ',' && state == State::Unquoted)
                            state = State::FieldStart;
                        break;
                    case State::Quoted:
                        if (c == '"') {
                            state = State::AfterQuote;
                        } else if (lineEnd) {
                            if (firstBreak < 0)
                                firstBreak = at;
                            // CR LF is one line break.
                            if (!(c == '\n' && at > 0 && data[at - 1] == '\r'))
                                ++breaks;
                            if (breaks > kMaxBreaksInQuotes)
                                return firstBreak;
                        }
                        break;
                }
            }
            return -1;
        }
    };

    bool Take(qsizetype length, QByteArrayView& line) {
        line = QByteArrayView(buf_.constData() + pos_, length);
        const char end = buf_[pos_ + length];
        pos_ += length + 1;
        skipLf_ = end == '\r';
        return true;
    }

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

    int fd_ = -1;
    QByteArray buf_;
    qsizetype pos_ = 0;
    qsizetype end_ = 0;
    bool eof_ = false;
    bool skipLf_ = false;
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

// The file's encoding is the one its first line beyond plain ASCII is in.
void NoteEncoding(LineKind kind, bool& decided) {
    if (decided || kind == LineKind::Ascii)
        return;
    Data.Encoding = kind == LineKind::Utf8 ? FileEncoding::Utf8 : FileEncoding::Windows1252;
    decided = true;
}

// The first line that is neither empty nor a comment.
bool FindHeader(LineReader& reader, QString& header, bool& encodingDecided) {
    QByteArrayView raw;
    QByteArray scratch;
    while (reader.Next(raw)) {
        LineKind kind = LineKind::Ascii;
        const QByteArrayView line = LineAsUtf8(raw, scratch, &kind).trimmed();
        NoteEncoding(kind, encodingDecided);
        if (line.isEmpty() || line.startsWith(';'))
            continue;
        header = QString::fromUtf8(line);
        return true;
    }
    return false;
}

// Where the unfinished last lines of a data file are kept.
QString UnfinishedLinesFileName(const QString& fileName) {
    return fileName + ".unfinished";
}

// The specimen number a line of the data file starts with, if it has one.
std::optional<double> SpecimenNumberOf(QByteArrayView utf8Line) {
    SplitFields fields;
    SplitDataLine(utf8Line.trimmed(), std::max(Data.NumCols - 1, 1), fields);
    const QByteArrayView number = fields.Field(1);
    if (!IsNumberText(number))
        return std::nullopt;
    return number.toDouble();
}

// The bytes of a file; empty when there is no such file.
QByteArray ReadWholeFile(const QString& path) {
    const UniqueFd fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
    if (!fd.Valid()) {
        if (errno == ENOENT)
            return {};
        ThrowErrno(errno);
    }
    QByteArray bytes;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
        if (n > 0)
            bytes.append(buffer, n);
        else if (n == 0)
            return bytes;
        else if (errno != EINTR)
            ThrowErrno(errno);
    }
}

// What the lines set aside beside a data file hold. Their specimens were
// numbered before the write was cut short, so their numbers stay taken even
// though they are no results.
struct SetAsideLines {
    std::optional<double> largestSpecimen;
    QString lastLine;  // the last line set aside (UTF-8 decoded)
};

SetAsideLines ReadSetAsideLines(const QString& fileName) {
    SetAsideLines lines;
    const QByteArray bytes = ReadWholeFile(UnfinishedLinesFileName(fileName));
    QByteArray scratch;
    // Each line was set aside with its own line end, and none holds one.
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = start;
        while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n') ++end;
        const QByteArrayView raw = QByteArrayView(bytes).sliced(start, end - start);
        start = end + 1;
        if (raw.trimmed().isEmpty())
            continue;
        const QByteArrayView line = LineAsUtf8(raw, scratch);
        if (const auto number = SpecimenNumberOf(line))
            lines.largestSpecimen = std::max(lines.largestSpecimen.value_or(*number), *number);
        lines.lastLine = QString::fromUtf8(line).trimmed();
    }
    return lines;
}

// A set-aside line as the message shows it: the text, shortened when long;
// a line without any text (such as the zeros of a power cut) by its size.
QString LineForMessage(const QString& line) {
    constexpr qsizetype kShown = 160;
    const bool anyText = std::any_of(line.begin(), line.end(), [](QChar c) {
        return c.isPrint() && !c.isSpace() && c != QChar::ReplacementCharacter;
    });
    if (!anyText)
        return "(no text, " + QString::number(line.size()) + " characters)";
    return "\"" + (line.size() > kShown ? line.left(kShown) + "..." : line) + "\"";
}

// An unfinished last line is moved out of the file before it is read, so
// that it never becomes a row, nor (after the next append) part of one.
void SetAsideUnfinishedLine(const QString& fileName) {
    const QString aside = UnfinishedLinesFileName(fileName);
    bool setAside = false;
    if (const auto error = SetAsideUnfinishedLine(fileName, aside, setAside))
        throw RunTimeError{*error};
    if (!setAside)
        return;
    const QString line = ReadSetAsideLines(fileName).lastLine;
    const auto specimen = SpecimenNumberOf(line.toUtf8());
    const QString which = specimen ? "The row of specimen " + QString::number(*specimen, 'g', 15) +
                                         " set aside:\r"
                                   : QStringLiteral("The row set aside:\r");
    const QString keep =
        specimen ? QStringLiteral("\rIts specimen number will not be given to another specimen.")
                 : QString();
    MsgBox("The last line of the data file\r\"" + fileName +
               "\"\r"
               "has no line end: it was still being written when the program stopped,\r"
               "so it is not a result. It has been moved out of the data file into\r\"" +
               aside + "\"\r\r" + which + LineForMessage(line) + keep,
           Mb::Exclamation, QStringLiteral("UNFINISHED LINE SET ASIDE"));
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
bool ReadDataLines(LineReader& reader, qint64 fileSize, bool& imported, bool& encodingDecided) {
    DatasheetGrid& grid = Data.grdResults;
    DatasheetGrid::Batch batch(grid);
    grid.ReserveText(fileSize + fileSize / 8);
    SplitFields fields;
    QByteArray scratch;
    QByteArrayView raw;
    char number[24];
    while (Data.CorruptCount <= kStopReadingAt && reader.Next(raw)) {
        LineKind kind = LineKind::Ascii;
        const QByteArrayView line = LineAsUtf8(raw, scratch, &kind).trimmed();
        NoteEncoding(kind, encodingDecided);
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

// One more than the largest specimen number in the file and in the lines
// set aside from it, so that no number is given twice.
void SetNextSpecimenNumber(const QString& fileName) {
    const DatasheetGrid& grid = Data.grdResults;
    const std::optional<double> setAside = ReadSetAsideLines(fileName).largestSpecimen;
    double largest = setAside.value_or(0);
    bool any = setAside.has_value();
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
    DataWindows().SpecimenCountChanged();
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
    Data.Encoding = FileEncoding::Windows1252;
    CreateIfMissing(fileName);
    Data.DataDirectory = QFileInfo(fileName).absolutePath();
    if (RefuseUnavailable(fileName))
        return Outcome::Refused;
    RemoveStaleTemporaries(fileName, BackupFileName(fileName));
    SetAsideUnfinishedLine(fileName);

    QString header;
    bool encodingDecided = false;
    std::optional<LineReader> reader;
    reader.emplace(fileName);
    if (!FindHeader(*reader, header, encodingDecided)) {
        reader.reset();
        WriteHeaderLine(fileName);
        reader.emplace(fileName);
        if (!FindHeader(*reader, header, encodingDecided))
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
    if (!ReadDataLines(*reader, QFileInfo(fileName).size(), imported, encodingDecided))
        return Outcome::Refused;
    if (Data.CorruptCount > kAskToClearAbove && AskToClearCorruptData()) {
        grid.SetRows(2);
        Param.DataFileName.clear();
        Data.PartialRead = false;
        return Outcome::Cleared;
    }
    SetNextSpecimenNumber(fileName);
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
        DataWindows().ExportRequested();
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

// The characters of the rows (and the header) that the data file's
// encoding lacks, each once.
QString CharactersTheFileLacks(const std::vector<int>& rows) {
    QString missing;
    if (Data.Encoding == FileEncoding::Utf8)
        return missing;  // UTF-8 holds every character the grid can hold
    AppendCharactersNotHeld(0, missing);
    for (int row : rows) AppendCharactersNotHeld(row, missing);
    return missing;
}

// A file keeps its encoding, so characters it can not hold would be written
// as "?": the person decides before any is replaced.
bool AgreeToReplaceCharacters(const QString& missing) {
    const QString text =
        "The data file is written in the Windows-1252 character set, which can not hold\r"
        "these characters of the datasheet: " +
        CharactersForMessage(missing) +
        "\r"
        "Rewriting the data file puts \"?\" in their place.\r\r"
        "Do you want to rewrite the data file with \"?\" for them?\r"
        "(No leaves the data file as it is; the change is then in the datasheet only.)";
    return MsgBox(text, Mb::YesNo | Mb::Question, QStringLiteral("CHARACTERS REPLACED?")) ==
           Mb::Yes;
}

}  // namespace

bool file2grd(const QString& fileName) {
    // The datasheet as it was, brought back when this file is not taken, so
    // that the grid always matches the data file new results go to.
    DatasheetGrid previousGrid = std::move(Data.grdResults);
    Data.grdResults = previousGrid.FirstRows(2);
    const QString previousName = Param.DataFileName;
    const bool previousPartial = Data.PartialRead;
    const FileEncoding previousEncoding = Data.Encoding;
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
        Data.Encoding = previousEncoding;
    }
    if (DatasheetView* view = Data.grdResults.View())
        view->GridReset();
    DataWindows().DataFileChanged();
    SaveSettingValue(true, QStringLiteral("DataFileName"), Param.DataFileName);
    DataView().ScrollToEnd();
    return outcome == Outcome::Accepted;
}

bool AppendResultRow() {
    const int row = Data.grdResults.Rows() - 1;
    if (row < 2)
        return false;  // no result row to write
    if (AppendResultRows(row, row) == 1)
        return true;
    ReportWriteFailure();
    return false;
}

int AppendResultRows(int first, int last) {
    int written = 0;
    bool failed = Param.DataFileName.isEmpty();
    for (int row = std::max(first, 2); row <= last; ++row) {
        if (!failed) {
            QByteArray line;
            AppendFileLine(row, line);
            failed = AppendDurably(Param.DataFileName, line).has_value();
            written += failed ? 0 : 1;
        }
        FitColumnsToRow(row);
    }
    return written;
}

QString OfferExportOfUnwrittenRows(int unwritten, int rows) {
    const int exportsBefore = CompleteFileExports().count;
    if (unwritten == 1 && rows == 1) {
        ReportWriteFailure();
    } else {
        const QString text = QString::number(unwritten) + " of the " + QString::number(rows) +
                             " results just made could not be written\r"
                             "to the data file. They will be lost unless you export\r"
                             "the datasheet to another data file.\r"
                             "Do you want to export the datasheet now?";
        if (MsgBox(text, Mb::YesNo | Mb::Critical,
                   QStringLiteral("ERROR WRITING RESULTS TO FILE")) == Mb::Yes)
            DataWindows().ExportRequested();
    }
    const CompleteExports& exports = CompleteFileExports();
    return exports.count > exportsBefore ? exports.lastFile : QString();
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
        const std::vector<int> rows = RowsInFileOrder();
        const QString missing = CharactersTheFileLacks(rows);
        if (!missing.isEmpty() && !AgreeToReplaceCharacters(missing))
            return false;
        FileReplacement out(fileName);
        QByteArray buffer;
        AppendFileLine(0, buffer);
        for (int row : rows) {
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
