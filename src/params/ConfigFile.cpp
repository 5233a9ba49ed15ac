#include "params/ConfigFile.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>

#include "seams/Services.h"
#include "params/ParameterTable.h"
#include "params/SafeFile.h"
#include "params/TextCodec.h"
#include "params/Utilities.h"

ConfigFileGlobals ConfigFiles;

namespace {

constexpr int kMaxErrors = 10;
// No parameter value comes near this; a longer line is junk (a binary file
// chosen by mistake) and is refused rather than read into memory whole.
constexpr qsizetype kMaxLineBytes = 64 * 1024;
// Messages show at most this much of a line, so that a line of junk cannot
// fill the screen or stall the message box.
constexpr qsizetype kMaxShownChars = 200;

const QString kSeparators = QStringLiteral(" =");
const QString kFilter = QStringLiteral(
    "Initialisation files (*.ini)|*.ini|Config files (*.cfg)|*.cfg|All files (*.*)|*.*");
const QString kHeader = QStringLiteral("' configuration parameters\r\n");

// Splits a file into lines at CR LF, LF or CR, reading it in pieces.
class LineReader {
public:
    explicit LineReader(QFile& file) : file_(file) {}

    // The next line without its line end; false at the end of the file or
    // after a read error (Failed). A line longer than kMaxLineBytes comes
    // back cut, with Cut() true.
    bool Next(QByteArray& line) {
        line.clear();
        cut_ = false;
        bool started = false;
        for (;;) {
            if (pos_ == buffer_.size() && !Fill())
                return started && !failed_;
            if (skipLf_) {
                skipLf_ = false;
                if (buffer_[pos_] == '\n') {
                    ++pos_;
                    continue;
                }
            }
            started = true;
            qsizetype end = pos_;
            while (end < buffer_.size() && buffer_[end] != '\r' && buffer_[end] != '\n') ++end;
            const qsizetype room = kMaxLineBytes - line.size();
            cut_ = cut_ || end - pos_ > room;
            line.append(buffer_.constData() + pos_, std::min(end - pos_, room));
            pos_ = end;
            if (pos_ < buffer_.size()) {
                skipLf_ = buffer_[pos_] == '\r';  // an LF straight after belongs to it
                ++pos_;
                return true;
            }
        }
    }
    bool Cut() const { return cut_; }
    bool Failed() const { return failed_; }

private:
    bool Fill() {
        buffer_ = file_.read(64 * 1024);
        pos_ = 0;
        if (!buffer_.isEmpty())
            return true;
        failed_ = file_.error() != QFileDevice::NoError;
        return false;
    }

    QFile& file_;
    QByteArray buffer_;
    qsizetype pos_ = 0;
    bool skipLf_ = false;
    bool cut_ = false;
    bool failed_ = false;
};

// A line's text, in whichever encoding the line is in. (A byte-order mark
// that begins a UTF-8 file is dropped by the conversion itself.)
QString DecodeLine(const QByteArray& bytes, QByteArray& scratch) {
    return QString::fromUtf8(LineAsUtf8(bytes, scratch));
}

QString Shown(const QString& line) {
    return line.size() > kMaxShownChars ? line.left(kMaxShownChars) + "..." : line;
}

void ReportBadLine(const QString& line) {
    MsgBox("Bad parameter string:\r\n" + Shown(line) +
               "\r\n\r\nEach line in the configuration file should consist of a parameter "
               "name\r\nfollowed by a value.",
           Mb::Critical, "BAD PARAMETER");
}

QString WithoutComment(const QString& text) {
    QString line = text.trimmed();
    for (const QChar mark : {QChar(u';'), QChar(u'\'')}) {
        const qsizetype at = line.indexOf(mark);
        if (at >= 0)
            line = line.left(at).trimmed();
    }
    return line;
}

// Where a configuration dialog starts: its own folder, else the other
// dialog's, else the data files' folder, else the user's documents.
QString StartFolder(const QString& own, const QString& other, const QString& dataFolder) {
    for (const QString* folder : {&own, &other, &dataFolder})
        if (!folder->isEmpty())
            return *folder;
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString AskFileToRead(const QString& dataFolder) {
    FileDialogRequest request;
    request.title = QStringLiteral("OPEN CONFIGURATION FILE");
    request.filter = kFilter;
    request.mustExist = true;
    request.fileName = QFileInfo(ConfigFiles.LastReadName).fileName();
    request.directory =
        StartFolder(ConfigFiles.LastReadFolder, ConfigFiles.LastWriteFolder, dataFolder);
    const QString chosen = Svc().dialogs->OpenFileName(request);
    if (!chosen.isEmpty()) {
        ConfigFiles.LastReadName = chosen;
        ConfigFiles.LastReadFolder = QFileInfo(chosen).absolutePath();
    }
    return chosen;
}

QString AskFileToWrite(const QString& dataFolder) {
    FileDialogRequest request;
    request.title = QStringLiteral("OPEN CONFIGURATION FILE FOR WRITING");
    request.filter = kFilter;
    request.confirmOverwrite = true;
    request.fileName = QFileInfo(ConfigFiles.LastWriteName).fileName();
    request.directory =
        StartFolder(ConfigFiles.LastWriteFolder, ConfigFiles.LastReadFolder, dataFolder);
    const QString chosen = Svc().dialogs->SaveFileName(request);
    if (!chosen.isEmpty()) {
        ConfigFiles.LastWriteName = chosen;
        ConfigFiles.LastWriteFolder = QFileInfo(chosen).absolutePath();
    }
    return chosen;
}

void ReportReadFailure(const QString& path, const QString& reason) {
    MsgBox("The configuration file could not be read:\r\n" + path + "\r\n\r\n" + reason,
           Mb::Critical, "ERROR READING CONFIGURATION FILE");
}

void ReportWriteFailure(const QString& path, const FileError& error) {
    MsgBox("The configuration file could not be written:\r\n" + path + "\r\n\r\nError " +
               QString::number(error.number) + ", " + error.description,
           Mb::Critical, "ERROR WRITING CONFIGURATION FILE");
}

// The file's bytes: Windows-1252 as configuration files have always been,
// unless a value holds a character the code page lacks, which would come
// back as "?"; such a file is written in UTF-8, which reading takes too.
QByteArray Encoded(const QString& text) {
    if (CharactersNotHeld(text, FileEncoding::Windows1252).isEmpty())
        return ToWindows1252(text);
    return text.toUtf8();
}

}  // namespace

bool ParseConfigLine(QString& line, bool fromScript) {
    ParameterStateRecord& s = ParameterState;
    line = WithoutComment(line);
    if (line.isEmpty())
        return true;
    if (CountWords(line, kSeparators) < 2) {
        ReportBadLine(line);
        return false;
    }
    s.lineName = GetWord(1, line, kSeparators);
    s.lineValue = GetWord(2, line, kSeparators);
    if (s.lineValue.startsWith(u'"'))
        s.lineValue = line.section(u'"', 1, 1);
    s.lineStatus = 0;
    s.action = fromScript ? ParameterAction::SetFromScript : ParameterAction::SetFromFile;
    RunParameterTable();
    switch (s.lineStatus) {
        case 0:
            MsgBox("Unknown parameter name:\r\n" + Shown(line), Mb::Critical, "NO SUCH PARAMETER");
            return false;
        case 1:
            ++s.counter;
            return true;
        default:  // out of range: the table has said so
            return false;
    }
}

QString ConfigLineName(const QString& line) {
    const QString bare = WithoutComment(line);
    return bare.isEmpty() ? QString() : GetWord(1, bare, kSeparators);
}

void ReadConfigFile(const QString& fileName, const QString& dataFolder) {
    ParameterStateRecord& s = ParameterState;
    s.counter = 0;
    int errors = 0;
    QString summary;
    const bool chosen = fileName.isEmpty();
    const QString path = chosen ? AskFileToRead(dataFolder) : fileName;
    if (path.isEmpty())
        return;

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ReportReadFailure(path, file.errorString());
        return;
    }
    LineReader reader(file);
    QByteArray bytes;
    QByteArray scratch;
    while (errors < kMaxErrors && reader.Next(bytes)) {
        QString line = DecodeLine(bytes, scratch);
        if (reader.Cut()) {
            ReportBadLine(line);
            ++errors;
        } else if (!ParseConfigLine(line, false)) {
            ++errors;
        } else if (!line.isEmpty()) {
            summary += "\r\n" + s.lineName + " " + s.lineValue + " ";
        }
    }
    const bool failed = reader.Failed();
    const QString reason = file.errorString();
    file.close();

    // What was set before a failure stays set, as after too many errors.
    if (failed)
        ReportReadFailure(path, reason);
    if (errors >= kMaxErrors)
        MsgBox(QString::number(kMaxErrors) +
                   " errors encountered while reading configuration file.\r\n\r\n"
                   "No more parameters will be read from the file",
               Mb::Critical, "TOO MANY ERRORS");
    if (chosen && s.counter > 0)
        MsgBox(QString::number(s.counter) +
                   " parameters have been successfully set. They are:\r\n" + summary,
               Mb::Information, "SUCCESS");
}

void WriteConfigFile(bool changedOnly, const QString& dataFolder) {
    ParameterStateRecord& s = ParameterState;
    const QString path = AskFileToWrite(dataFolder);
    if (path.isEmpty())
        return;

    QString text = kHeader;
    s.action = changedOnly ? ParameterAction::WriteChanged : ParameterAction::WriteAll;
    s.counter = 0;
    s.output = &text;
    RunParameterTable();
    s.output = nullptr;

    FileReplacement file(path);
    if (!file.Write(Encoded(text)) || !file.Commit(QString())) {
        ReportWriteFailure(path, *file.Error());
        return;
    }
    if (s.counter > 0)
        MsgBox(QString::number(s.counter) + " parameters written to configuration file",
               Mb::Information, "WRITE CONFIGURATION FILE");
}
