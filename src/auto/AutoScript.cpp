/*
 * Reads, checks, applies and saves automatic-mode scripts: settings lines with an optional
 * preamble, sections whose header starts with AutoScripts.SectionName, and an ALL block. The
 * current text lives in Param.AutoScript with CRLF breaks. AutoScripts.SavedScript holds the text
 * last read or saved, and the unsaved-change prompts compare against it. SetSectionName must run
 * before any header test. CheckScript passes each line to ParseConfigLine with true, while
 * FindAndRead applies the preamble, one section or the ALL block, passing false, and records
 * blocks in AppliedLines.
 */
#include "auto/AutoScript.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cmath>

#include "program/ProgramGlobals.h"
#include "seams/Services.h"
#include "hw/ApTimer.h"
#include "params/ConfigFile.h"
#include "params/NumberText.h"
#include "params/ParameterTable.h"
#include "params/Parameters.h"
#include "params/TextCodec.h"

AutoScriptGlobals AutoScripts;

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kScriptFilter =
    QStringLiteral("Loader script file (*.LDR)|*.LDR|All files (*.*)|*.*");

// The most loops a run can have (AutoLoops' own upper bound). A run stopped
// at any of its loops must be able to go on there, so the loop counter takes
// the same range, and so does the index, which the script's sections bound
// well below it.
constexpr double kMostLoops = 1000000;

// A counter box: numeric, and 1 to kMostLoops once rounded (a half to the
// even neighbour).
std::optional<int32_t> CounterValue(const QString& text) {
    double value = 0;
    if (!IsNumeric(text, &value))
        return std::nullopt;
    // nearbyint in the default rounding mode turns 2.5 into 2 and 3.5 into 4; 0.4 becomes 0 and is
    // refused.
    const double rounded = std::nearbyint(value);
    // Written negated so that a NaN, which fails every comparison, is refused too.
    if (!(rounded >= 1 && rounded <= kMostLoops))
        return std::nullopt;
    return static_cast<int32_t>(rounded);
}

// A script line that would change the run itself rather than a break's
// settings: the script replacing itself (anywhere), or the counters set by
// a block applied before every break, which would never let the run end.
// The line's message comes here; true when the line is refused.
bool RefusedScriptLine(const QString& line, bool inBlock) {
    // The name is upper-cased, so a refused name matches in any case; shown caps the message at
    // 200 characters.
    const QString name = ConfigLineName(line).toUpper();
    const QString shown = line.trimmed().left(200);
    if (name == QStringLiteral("AUTOSCRIPT")) {
        MsgBox("A script cannot replace itself:\r\n" + shown, Mb::Critical,
               "NOT ALLOWED IN A SCRIPT");
        return true;
    }
    // In the preamble, before any header, the counters may still be set.
    if (inBlock && (name == QStringLiteral("AUTOLOOPCOUNT") || name == QStringLiteral("AUTOINDEX"))) {
        MsgBox("The loop count and the loop index cannot be set inside a " +
                   AutoScripts.SectionName + " or ALL block:\r\n" + shown,
               Mb::Critical, "NOT ALLOWED IN A SECTION");
        return true;
    }
    return false;
}

void ApplyBlock(const QStringList& lines, int header) {
    // The header and each applied line are appended to AppliedLines, never replaced here.
    AutoScripts.AppliedLines += lines[header].trimmed() + kCrLf;
    for (int i = header + 1; i < lines.size(); ++i) {
        QString line = lines[i].trimmed();
        // The block ends at the next header of either kind; its own header was recorded above but
        // is not parsed.
        if (IsSectionHeader(line) || IsAllHeader(line))
            break;
        AutoScripts.AppliedLines += line + kCrLf;
        ParseConfigLine(line, false);
    }
}

// Lines up to the first header of either kind; unlike a block, the preamble is not recorded in
// AppliedLines.
void ApplyPreamble(const QStringList& lines) {
    for (QString line : lines) {
        line = line.trimmed();
        if (IsSectionHeader(line) || IsAllHeader(line))
            return;
        ParseConfigLine(line, false);
    }
}

// A negative which finds the first ALL header; which = n finds the nth section header, and ALL
// headers are not counted (section headers at 3 and 12, ALL at 9: which = 2 gives 12). which = 0
// never matches, since seen is 1 at its first test.
int FindHeader(const QStringList& lines, int which) {
    int seen = 0;
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (which < 0 ? IsAllHeader(line) : (IsSectionHeader(line) && ++seen == which))
            return i;
    }
    return -1;
}

FileDialogRequest ScriptDialog(const QString& title) {
    FileDialogRequest request;
    request.title = title;
    request.filter = kScriptFilter;
    const QString& last = Param.AutoFileName;
    // A remembered path that ends in a separator is a folder only, so no file name is filled in.
    const bool folderOnly = last.endsWith(u'\\') || last.endsWith(u'/');
    request.fileName = folderOnly ? QString() : last;
    request.directory = last.isEmpty() ? QString() : QFileInfo(last).absolutePath();
    return request;
}

// Windows-1252 as script files have always been, unless the text holds a
// character the code page lacks (it would come back as "?").
QByteArray Encoded(const QString& text) {
    // A single character outside the code page switches the whole file to UTF-8, not just that
    // line.
    if (CharactersNotHeld(text, FileEncoding::Windows1252).isEmpty())
        return ToWindows1252(text);
    return text.toUtf8();
}

}  // namespace

void SetSectionName() {
    QString name = QStringLiteral("BREAK");
    // Tested in this order, so the last flag set wins: QUILLO over DRAXO over MAVEK, and BREAK
    // when none is set.
    if (Prog.MavekType)
        name = QStringLiteral("MAVEK");
    if (Prog.DraxoType)
        name = QStringLiteral("DRAXO");
    if (Prog.QuilloType)
        name = QStringLiteral("QUILLO");
    AutoScripts.SectionName = name;
}

QStringList ScriptLines(const QString& script) {
    QString text = script;
    // CRLF goes first: replacing lone CRs first would turn each CRLF into two breaks and add an
    // empty line. "a\r\nb\rc" splits into a, b and c.
    text.replace(kCrLf, QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text.split(u'\n');
}

bool IsSectionHeader(const QString& line) {
    // A case-insensitive prefix match: with BREAK, both "Break 1" and "BREAKS" count.
    return line.trimmed().toUpper().startsWith(AutoScripts.SectionName.toUpper());
}

bool IsAllHeader(const QString& line) {
    return line.trimmed().left(3).toUpper() == QStringLiteral("ALL");
}

// Every empty line becomes a single space: a, two empty lines, then b ends as a, " ", " ", b.
QString WithBlankLines(const QString& text) {
    QString result = text;
    const QString empty = kCrLf + kCrLf;
    const QString blank = kCrLf + QStringLiteral(" ") + kCrLf;
    // Replacing once leaves every second of three breaks in a row.
    while (result.contains(empty)) result.replace(empty, blank);
    return result;
}

AutoEntry ValidateAutoEntries(const QString& loopCount, const QString& index,
                              QString& emailSendEvery) {
    const std::optional<int32_t> loop = CounterValue(loopCount);
    if (!loop) {
        MsgBox("Bad value for Loop count", Mb::Exclamation, "BAD VALUE");
        return AutoEntry::LoopCount;
    }
    // Stored before the index is checked, so a bad index still leaves the new loop count in Param.
    Param.AutoLoopCount = *loop;
    const std::optional<int32_t> next = CounterValue(index);
    if (!next) {
        MsgBox("Bad value for Loop index", Mb::Exclamation, "BAD VALUE");
        return AutoEntry::Index;
    }
    // Stored before the e-mail box is checked, so a refused e-mail box leaves both counters
    // changed.
    Param.AutoIndex = *next;
    // The e-mail notices belong to the loader's runs: the load-cell testers'
    // catalogue has no such setting, and their box is left as it is.
    if (!Prog.LoadCellType && profValidate(QStringLiteral("EmailSendEvery"), emailSendEvery))
        return AutoEntry::EmailSendEvery;
    return AutoEntry::None;
}

ScriptCheck CheckScript(const QString& script, bool showMessages,
                        const std::function<void(int)>& onLine) {
    // The checked text becomes the current script before any line is checked, and it stays current
    // even when the check fails.
    Param.AutoScript = script;
    const QStringList lines = ScriptLines(script);
    ScriptCheck check;
    bool inBlock = false;
    for (int i = 0; i < lines.size(); ++i) {
        if (onLine)
            onLine(i);
        // With messages on, each line costs 100 ms, so a 50-line script takes at least five
        // seconds.
        if (showMessages)
            ApTimer::WaitMs(100);
        QString line = lines[i].trimmed();
        // Header lines are never parsed; after either header every line is inside a block, where
        // the counters are refused.
        if (IsSectionHeader(line)) {
            ++check.sections;
            inBlock = true;
        } else if (IsAllHeader(line)) {
            inBlock = true;
        } else if (RefusedScriptLine(line, inBlock) || !ParseConfigLine(line, true)) {
            // The first bad line ends the check with its 0-based index; a line RefusedScriptLine
            // rejects never reaches the parser.
            check.failedLine = i;
            return check;
        }
    }
    // This message shows even with showMessages off, as the refusal messages do.
    if (check.sections == 0) {
        MsgBox("At least one " + AutoScripts.SectionName + " section must be defined",
               Mb::Exclamation);
        return check;
    }
    if (showMessages)
        MsgBox("No errors", Mb::Information);
    check.ok = true;
    return check;
}

// 0 applies the preamble, n the nth section and a negative value the ALL block, each taken from a
// fresh split of Param.AutoScript.
bool FindAndRead(int which) {
    const QStringList lines = ScriptLines(Param.AutoScript);
    if (which == 0) {
        ApplyPreamble(lines);
        return true;
    }
    const int header = FindHeader(lines, which);
    // A missing ALL block is not an error, but a missing section is: which = 4 in a three-section
    // script returns false with nothing applied.
    if (header < 0)
        return which < 0;
    ApplyBlock(lines, header);
    return true;
}

std::optional<QString> ReadScriptFile(const QString& path, QString& error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    // A read error fails the call instead of returning whatever was read.
    if (file.error() != QFileDevice::NoError) {
        error = file.errorString();
        return std::nullopt;
    }
    QStringList lines;
    QByteArray scratch;
    qsizetype start = 0;
    // Split by hand on LF bytes, with a trailing CR dropped; each line is converted on its own
    // through LineAsUtf8, which reuses one scratch buffer.
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        QByteArrayView line(bytes.constData() + start, end - start);
        if (line.endsWith('\r'))
            line = line.first(line.size() - 1);
        lines << QString::fromUtf8(LineAsUtf8(line, scratch));
        // After a final LF, start passes the end, so no empty last line is added: A CR LF B LF
        // gives "A\r\nB".
        start = end + 1;
    }
    return lines.join(kCrLf);
}

std::optional<FileError> SaveScriptFile(const QString& path, const QString& script) {
    // Replacing by a rename would slip past a file the user has made read
    // only; such a file is refused, as writing it in place would be.
    if (HasNoWritePermission(path))
        return FileErrorFromErrno(EACCES);
    // Returns nullopt once the text is written and committed; otherwise it returns the
    // replacement's error.
    FileReplacement replacement(path);
    if (!replacement.Write(Encoded(script)) || !replacement.Commit(QString()))
        return replacement.Error();
    return std::nullopt;
}

// Compares the caller's text, not Param.AutoScript, with the saved copy.
bool ReadScript(const QString& currentText) {
    if (currentText != AutoScripts.SavedScript) {
        const int answer = Go("The current script has not been saved. Do you want to save it now?",
                              {"&Yes", "&No"}, Mb::Exclamation, "UNSAVED SCRIPT");
        // Only Yes (1) saves, and a cancelled or failed save does not stop the read.
        if (answer == 1)
            SaveScript();
    }
    FileDialogRequest request = ScriptDialog("READ A SCRIPT FILE");
    request.mustExist = true;
    const QString path = Svc().dialogs->OpenFileName(request);
    // A cancelled dialog returns false and leaves the script untouched.
    if (path.isEmpty())
        return false;
    QString error;
    const std::optional<QString> script = ReadScriptFile(path, error);
    if (!script) {
        MsgBox("The script file could not be read:\r\n" + path + "\r\n\r\n" + error, Mb::Critical,
               "ERROR READING SCRIPT FILE");
        return false;
    }
    Param.AutoFileName = path;
    Param.AutoScript = *script;
    AutoScripts.SavedScript = *script;
    return true;
}

// Writes Param.AutoScript, so text being edited must already be stored there.
bool SaveScript() {
    FileDialogRequest request = ScriptDialog("SAVE LOADER SCRIPT FILE");
    request.confirmOverwrite = true;
    const QString path = Svc().dialogs->SaveFileName(request);
    if (path.isEmpty()) {
        MsgBox("Nothing saved", Mb::Information);
        return false;
    }
    if (const std::optional<FileError> error = SaveScriptFile(path, Param.AutoScript)) {
        MsgBox("The script file could not be written:\r\n" + path + "\r\n\r\nError " +
                   QString::number(error->number) + ", " + error->description,
               Mb::Critical, "ERROR WRITING SCRIPT FILE");
        return false;
    }
    // The remembered name and the saved copy change only after a successful write.
    Param.AutoFileName = path;
    AutoScripts.SavedScript = Param.AutoScript;
    return true;
}

bool ConfirmCounters() {
    // Loop 1, break 1 is a fresh start, so nothing is asked.
    if (Param.AutoLoopCount == 1 && Param.AutoIndex == 1)
        return true;
    const QString question =
        "An Automatic Mode sequence was interrupted. Do you want to continue "
        "running the script (loop " +
        QString::number(Param.AutoLoopCount) + ", break " + QString::number(Param.AutoIndex) +
        ") or restart the script at loop 1, break 1?";
    const int answer = Go(question, {"&Continue script", "&Restart script", "Cance&l"},
                          Mb::Question, "INTERRUPTED AUTOMATIC EXPERIMENT");
    // Answers count from 1: Continue keeps the counters, Restart sets both to 1, and Cancel
    // refuses the run.
    if (answer == 3)
        return false;
    if (answer == 2) {
        Param.AutoLoopCount = 1;
        Param.AutoIndex = 1;
    }
    return true;
}

void OfferSaveOnExit() {
    // Asks only when the script differs from the saved copy and is not empty, so a cleared script
    // skips the offer.
    if (Param.AutoScript == AutoScripts.SavedScript || Param.AutoScript.isEmpty())
        return;
    const QString text =
        "The script has changed. Do you want to save it to a file?\r\r"
        "(The script will still be available in the Automatic Mode Setup\r"
        "window even if you do not save it to file.)";
    if (MsgBox(text, Mb::YesNo + Mb::Question, "SCRIPT CHANGED") == Mb::Yes)
        SaveScript();
}
